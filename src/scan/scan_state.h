// The scan's working values, shared by the scanner, the event classifier
// and the rollover while the scan runs.
#pragma once

#include <string>
#include <string_view>

#include "model/user_record.h"
#include "scan/scanner.h"

namespace kalo {

struct ScanState {
  explicit ScanState(const ScanInput& in) : in(in) {}
  const ScanInput& in;
  // The current line, blanks trimmed at both ends: a view on the log
  // reader's block, which holds until the log is read again.
  std::string_view logLine;
  std::string currentUserName;  // the name with its blank before "called"; " " after the name line
  std::string callDateText;     // MM-DD-YY as the logon line has it
  float callNumber = 0;         // of the current call record
  int lineColor = 0;            // the current line's display colour
  float connectSpeed = 0;       // read from the logon line's speed window
  bool countingStarted = false;   // this run counted a call
  bool searchNoticeShown = false;
  UserRecord current{};         // the current caller's totals
};

// Shows a log line in the text area: from column 7, in `color` on black.
inline void ShowLogLine(ScanState& s, int color, std::string_view text) {
  s.in.console.ShowLine(7, Attribute::OfForegroundNumber(color), text);
}

}  // namespace kalo
