/*
 * Splits a command line into words, picks the operation by its verb and word count, and carries it
 * out on the given FileSystem, turning a RunError into false.
 */
#include "platform/dos_commands.h"

#include <sstream>
#include <vector>

#include "platform/basic_text.h"
#include "platform/text_file.h"

namespace kalo {

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

bool CopyFile(FileSystem& fs, const std::string& source, const std::string& target) {
  if (!fs.Exists(source)) return false;
  auto in = fs.OpenRead(source);
  std::string bytes;
  char buf[1 << 16];
  // The whole source is in memory before the target is touched, so a read that throws leaves the
  // target alone.
  for (size_t n; (n = in->Read(buf, sizeof buf)) > 0;) bytes.append(buf, n);
  ReplaceFileWhole(fs, target, bytes);
  return true;
}

}  // namespace

bool RunDosCommand(FileSystem& fs, const std::string& commandLine) {
  std::vector<std::string> w = Words(commandLine);
  if (w.empty()) return false;
  std::string verb = UpperCase(w[0]);
  try {
    if (verb == "REN" && w.size() == 3) {
      // Rename wants a full path, so the folder of the old one is put before the new name:
      // C:\SF\A.LOG with B.LOG gives C:\SF\B.LOG.
      return fs.Rename(w[1], DosDirectory(w[1]) + w[2]);
    }
    if (verb == "COPY" && w.size() == 3) {
      return CopyFile(fs, w[1], w[2]);
    }
    if (verb == "DEL" && w.size() == 2) {
      return fs.Remove(w[1]);
    }
  } catch (const RunError&) {
    return false;
  }
  return false;
}

}  // namespace kalo
