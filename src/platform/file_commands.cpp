/*
 * Renames, copies and deletes through FileSystem; the copy turns a RunError into false, while the
 * deletion raises one itself.
 */
#include "platform/file_commands.h"

#include "platform/text_file.h"

namespace kalo {

bool RenameFile(FileSystem& fs, const std::string& path, const std::string& newName) {
  return fs.Rename(path, DosDirectory(path) + newName);
}

bool CopyFile(FileSystem& fs, const std::string& source, const std::string& target) {
  try {
    if (!fs.Exists(source)) return false;
    auto in = fs.OpenRead(source);
    WholeFileWriter out(fs, target);
    std::string piece(1 << 16, '\0');
    for (size_t n; (n = in->Read(piece.data(), piece.size())) > 0;) out.Write(std::string_view(piece.data(), n));
    out.Commit();
    return true;
  } catch (const RunError&) {
    return false;
  }
}

void RemoveFile(FileSystem& fs, const std::string& path) {
  // Remove also gives false for a missing file, so Exists is asked first to tell that case from a
  // failure.
  if (fs.Exists(path) && !fs.Remove(path)) throw RunError(path, "cannot be deleted");
}

}  // namespace kalo
