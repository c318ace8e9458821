// DOS text files: lines are written with CR LF and read whether they end in
// CR LF or LF alone; bytes above 127 (code page 437) pass through unchanged.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kalo {

// Reads a text file line by line through a fixed buffer, so that memory
// does not grow with the file. A line may hold any bytes but LF; one CR
// before the LF is dropped; a last line without a line end is a line.
class LineReader {
 public:
  explicit LineReader(std::unique_ptr<ReadStream> stream);
  // True when no byte is left to read.
  bool AtEnd();
  // The next line without its line end; false (line unchanged) at the end.
  bool ReadLine(std::string& line);

 private:
  bool Fill();
  std::unique_ptr<ReadStream> stream_;
  std::vector<char> buffer_;
  size_t pos_ = 0;
  size_t end_ = 0;
  bool eof_ = false;
};

// Appends `text` and CR LF to a text file, creating it when missing.
void AppendLine(FileSystem& fs, const std::string& path, std::string_view text);

// Creates the file when it is missing and leaves it unchanged otherwise
// (opening for appending and closing again).
void TouchFile(FileSystem& fs, const std::string& path);

// All lines of a text file (which must exist).
std::vector<std::string> ReadAllLines(FileSystem& fs, const std::string& path);

// Replaces the whole file with `bytes` in one step: the bytes go to a new
// file in the same folder, which is then put in the file's place, so that
// a reader (or a crash) never sees a half-written file.
void ReplaceFileWhole(FileSystem& fs, const std::string& path, std::string_view bytes);

// Lines joined with CR LF after each.
std::string JoinDosLines(const std::vector<std::string>& lines);

}  // namespace kalo
