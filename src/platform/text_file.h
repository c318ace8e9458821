// DOS text files: lines are written with CR LF and read whether they end in
// CR LF or LF alone; bytes above 127 (code page 437) pass through unchanged.
// Also the replacement of a whole file in one step.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kalo {

// Appends `text` and CR LF to a text file, creating it when missing.
void AppendLine(FileSystem& fs, const std::string& path, std::string_view text);

// Creates the file when it is missing and leaves it unchanged otherwise
// (opening for appending and closing again).
void TouchFile(FileSystem& fs, const std::string& path);

// All lines of a text file (which must exist).
std::vector<std::string> ReadAllLines(FileSystem& fs, const std::string& path);

// Writes a file whole, in as many pieces as its maker likes: the bytes go
// to a new file in the same folder, which Commit puts in the file's place.
// Until then the file keeps what it held; a writer dropped without Commit
// (a run that stops half way) removes the new file.
class WholeFileWriter {
 public:
  WholeFileWriter(FileSystem& fs, std::string path);
  ~WholeFileWriter();
  WholeFileWriter(const WholeFileWriter&) = delete;
  WholeFileWriter& operator=(const WholeFileWriter&) = delete;
  void Write(std::string_view bytes);
  void Commit();

 private:
  // Removes the new file and stops the run naming the file the sysop knows.
  [[noreturn]] void Fail(const RunError& e);
  FileSystem& fs_;
  std::string path_;
  std::string temp_;
  std::unique_ptr<WriteStream> out_;
};

// Replaces the whole file with `bytes` in one step: the bytes go to a new
// file in the same folder, which is then put in the file's place, so that
// a reader (or a crash) never sees a half-written file.
void ReplaceFileWhole(FileSystem& fs, const std::string& path, std::string_view bytes);

// Lines joined with CR LF after each.
std::string JoinDosLines(const std::vector<std::string>& lines);

}  // namespace kalo
