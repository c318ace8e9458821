// The callers log as the scan reads it: its lines, where a call record
// begins and whose call it is, and where a scan of a log the board is
// still writing to must stop.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/line_reader.h"
#include "text/basic_text.h"

namespace kalo {

// A log line as the scan compares it: blanks trimmed at both ends, and NUL
// bytes in front dropped.
inline std::string_view LogLineText(std::string_view raw) { return TrimRightView(TrimLeftBlanksAndNulsView(raw)); }

// The line that begins a call record, among the lines of a call.
inline bool IsCallRecordLine(std::string_view text) { return StartsWith(text, "CALLER #"); }

// The caller's name in a logon line: every character before "called",
// the blank in front of it included. False for a line without "called",
// which is no call.
inline bool CallerNameOf(std::string_view logon, std::string_view& name) {
  const int c = Instr(logon, "called");
  if (c == 0) return false;
  name = LeftView(logon, c - 1);
  return true;
}

// The caller's name line, which ends the call: it begins with the caller's
// name (an empty name never has one).
inline bool IsNameLine(std::string_view text, std::string_view name) {
  return !name.empty() && StartsWith(text, name);
}

// Where a scan of the callers log stops: at the end of its last whole line,
// or, when the last call record's call is still going on (no name line
// after its logon line yet, or no logon line yet), at the beginning of that
// record, which the next run reads whole. Looks at the end of the log only.
uint64_t ScanEnd(FileSystem& fs, const std::string& path);

// What the log holds before `offset`: fingerprints of its first bytes and
// of the bytes just before `offset` (4096 each, fewer in a shorter part).
struct LogFingerprints {
  uint64_t head = 0;
  uint64_t tail = 0;
  friend bool operator==(const LogFingerprints&, const LogFingerprints&) = default;
};
LogFingerprints FingerprintLog(FileSystem& fs, const std::string& path, uint64_t offset);

// The lines of the callers log before byte `end` (a line beginning), from
// its first line or from where JumpTo puts it. The one reader of the log in
// a scan.
class CallersLogReader {
 public:
  CallersLogReader(FileSystem& fs, std::string path, uint64_t end, LineReader::ReadAhead readAhead,
                   LineReader::LastLine lastLine);
  ~CallersLogReader();
  CallersLogReader(const CallersLogReader&) = delete;
  CallersLogReader& operator=(const CallersLogReader&) = delete;

  // The next line as the scan compares it (LogLineText); false (`text`
  // unchanged) at the end. A view that holds until the next reading.
  bool NextLine(std::string_view& text) {
    std::string_view raw;
    if (!lines_->ReadLineView(raw)) return false;
    text = LogLineText(raw);
    return true;
  }
  // The next line as it stands.
  bool NextRawLine(std::string_view& raw) { return lines_->ReadLineView(raw); }
  // Passes over lines up to the next one that, after blanks, begins with
  // "CALLER #" in any case, and leaves it to be read next; false at the end.
  bool SkipToCallRecord() { return lines_->SkipToLineBeginning("CALLER #"); }
  // Goes on reading at `offset`, a line beginning after the place read.
  void JumpTo(uint64_t offset);
  // Where the unread part begins.
  uint64_t Offset() const { return base_ + lines_->Offset(); }

 private:
  void Open(uint64_t start);

  FileSystem& fs_;
  const std::string path_;
  const uint64_t end_;
  const LineReader::ReadAhead readAhead_;
  const LineReader::LastLine lastLine_;
  uint64_t base_ = 0;
  std::unique_ptr<LineReader> lines_;
};

}  // namespace kalo
