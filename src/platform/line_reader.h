// Reads a text file line by line, a block at a time, so that memory does
// not grow with the file. A line may hold any bytes but LF; one CR before
// the LF is dropped.
//
// With read-ahead a second thread reads the next blocks and finds their
// line ends while the caller works on the lines before them: used for the
// callers log, which every run reads whole. The caller sees the same lines
// in the same order, and a failed read where it would have happened.
// Measured with bench/mechanisms.py (wall time, best of 9; the thread
// does the same work, beside the scan): without it a first run over the
// benchmark month of 200,000 calls took 83 % longer (549 against 300 ms)
// and over the month of 20,000 new users 54 % longer, with the machine's
// two cores busy with other work (load 9); 11 % longer for both at load 4.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace kalo {

class LineReader {
 public:
  enum class ReadAhead { No, Yes };
  // What becomes of a last line without a line end: read like any line,
  // or left unread (a file another program is still writing to, whose last
  // line may be half written; the next reading finds it whole).
  enum class LastLine { Read, LeftUnlessEnded };

  explicit LineReader(std::unique_ptr<ReadStream> stream, ReadAhead readAhead = ReadAhead::No,
                      LastLine lastLine = LastLine::Read);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // True when no line is left to read.
  bool AtEnd();
  // The next line without its line end; false (line unchanged) at the end.
  bool ReadLine(std::string& line);
  // The same as a view on the reader's block, which holds until the next
  // call of the reader.
  bool ReadLineView(std::string_view& line) {
    if (next_ == block_.ends.size() && !Advance()) return false;
    line = CurrentLine();
    ++next_;
    return true;
  }
  // Passes over whole lines until one that, after any leading NUL bytes
  // and blanks, begins with `upperPrefix` (letters compared without regard to case),
  // and leaves that line to be read next. False at the end of the file,
  // with every line passed over. The prefix's last character must not be a
  // letter: the search runs from one occurrence of it to the next, so most
  // lines are passed over without being looked at one by one.
  bool SkipToLineBeginning(std::string_view upperPrefix);
  // The bytes of the file up to the end of the last line read or passed
  // over, line end included: where the unread part of the file begins.
  uint64_t Offset() const {
    // A last line without a line end ends at the end of the block.
    return next_ == 0 ? block_.start : block_.start + std::min(block_.ends[next_ - 1] + 1, block_.size);
  }

  // A piece of the file cut at line ends: whole lines, each ended by its
  // LF (or by the end of the file for a last line without one).
  struct Block {
    // Room for the bytes, kept from block to block (not cleared: only what
    // was read is ever looked at).
    std::unique_ptr<char[]> bytes;
    size_t capacity = 0;
    // Makes room for `size` bytes, keeping the first `keep`.
    void Reserve(size_t size, size_t keep);
    size_t size = 0;           // bytes in use
    std::vector<size_t> ends;  // where each line ends: its LF, or the end of the file
    uint64_t start = 0;        // the block's place in the file
    bool last = false;         // nothing follows
    std::exception_ptr error;  // the read after these lines failed
  };

 private:
  class Reader;
  // Makes the current block hold a line not yet read; false at the end.
  bool Advance();
  // The line not yet read, without its line end.
  std::string_view CurrentLine() const {
    size_t start = next_ == 0 ? 0 : block_.ends[next_ - 1] + 1;
    size_t end = block_.ends[next_];
    if (end > start && block_.bytes[end - 1] == '\r') --end;
    return std::string_view(block_.bytes.get() + start, end - start);
  }

  std::unique_ptr<Reader> reader_;
  Block block_;
  size_t next_ = 0;  // the line of block_ read next
};

}  // namespace kalo
