// DOS text files: lines are written with CR LF and read whether they end in
// CR LF or LF alone; bytes above 127 (code page 437) pass through unchanged.
#pragma once

#include <exception>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kalo {

// Reads a text file line by line, a block at a time, so that memory does
// not grow with the file. A line may hold any bytes but LF; one CR before
// the LF is dropped; a last line without a line end is a line.
//
// With read-ahead a second thread reads the next blocks and finds their
// line ends while the caller works on the lines before them: used for the
// callers log, which every run reads whole. The caller sees the same lines
// in the same order, and a failed read where it would have happened.
class LineReader {
 public:
  enum class ReadAhead { No, Yes };
  // What the caller works out from a line's text alone, given the mark of
  // the line before it (kNotInspected when that line was not inspected).
  // The thread reading ahead works it out for every line while the caller
  // reads line after line (not while it passes over lines), so that the
  // caller need not.
  using LineInspector = uint64_t (*)(std::string_view line, uint64_t markBefore);
  // The mark of a line for which the inspector was not run.
  static constexpr uint64_t kNotInspected = 0;

  explicit LineReader(std::unique_ptr<ReadStream> stream, ReadAhead readAhead = ReadAhead::No,
                      LineInspector inspector = nullptr);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // True when no line is left to read.
  bool AtEnd();
  // The next line without its line end; false (line unchanged) at the end.
  bool ReadLine(std::string& line);
  // The same as a view on the reader's block, which holds until the next
  // call of the reader; with `mark`, also what the inspector gave for it,
  // or kNotInspected.
  bool ReadLineView(std::string_view& line, uint64_t* mark = nullptr) {
    if (next_ == lines_ && !Advance()) return false;
    line = CurrentLine();
    if (mark) *mark = marks_ ? marks_[next_] : kNotInspected;
    ++next_;
    if (!wantingMarks_ && ++readInARow_ == kReadInARowToInspect) WantMarks(true);
    return true;
  }
  // Passes over whole lines until one that, after any leading blanks,
  // begins with `upperPrefix` (letters compared without regard to case),
  // and leaves that line to be read next. False at the end of the file,
  // with every line passed over. The prefix's last character must not be a
  // letter: the search runs from one occurrence of it to the next, so most
  // lines are passed over without being looked at one by one.
  bool SkipToLineBeginning(std::string_view upperPrefix);

  // A piece of the file cut at line ends: whole lines, each ended by its
  // LF (or by the end of the file for a last line without one).
  struct Block {
    // Room for the bytes, grown as lines need (never cleared: only what
    // was read is ever looked at), from the memory for large tables.
    struct Room {
      size_t capacity;
      void operator()(char* p) const;
    };
    std::unique_ptr<char[], Room> bytes{nullptr, Room{0}};
    void Reserve(size_t size, size_t keep);
    std::vector<size_t> ends;  // where each line ends: its LF, or the end of the file
    std::vector<uint64_t> marks;  // the inspector's, for every line or none
    bool last = false;         // nothing follows
    std::exception_ptr error;  // the read after these lines failed
  };

 private:
  class Reader;
  // Makes the current block hold a line not yet read; false at the end.
  bool Advance();
  // Lines are inspected ahead only while the caller reads this many lines
  // in a row: a caller passing over lines needs no marks.
  static constexpr int kReadInARowToInspect = 64;
  void WantMarks(bool wanted);
  // The line not yet read, without its line end.
  std::string_view CurrentLine() const {
    size_t start = next_ == 0 ? 0 : ends_[next_ - 1] + 1;
    size_t end = ends_[next_];
    if (end > start && bytes_[end - 1] == '\r') --end;
    return std::string_view(bytes_ + start, end - start);
  }

  std::unique_ptr<Reader> reader_;
  std::unique_ptr<Block> block_;
  // Of block_, at hand for reading line after line.
  const char* bytes_ = nullptr;
  const size_t* ends_ = nullptr;
  size_t lines_ = 0;
  const uint64_t* marks_ = nullptr;  // none when its lines were not inspected
  size_t next_ = 0;  // the line of block_ read next
  bool wantingMarks_ = true;
  int readInARow_ = 0;  // lines read since lines were last passed over
};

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
