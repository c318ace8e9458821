#include "scan/rollover.h"

#include <string>

#include "text/basic_text.h"
#include "text/number_text.h"

namespace kalo {

namespace {

// The header takes the logon time and date at the same landmarks as the
// scanner: the 5 characters HH:MM after " at " and the 8 characters
// MM-DD-YY after " on ". Without a landmark the columns count from the
// start of the line.
std::string HeaderLine(std::string_view logon) {
  const int at = Instr(logon, " at ");
  const int on = Instr(logon, " on ");
  return std::string(">>> This callers log was started at ")
      .append(MidView(logon, at + 4, 5))
      .append(" on ")
      .append(MidView(logon, on + 4, 8))
      .append(". <<<");
}

}  // namespace

NewMonthLog::NewMonthLog(FileSystem& fs, Console& console, std::string_view logon, float callNumber)
    : console_(console), out_(fs) {
  console_.PrintLine();
  console_.PrintLine("Starting New Callers Log");
  console_.PrintLine();
  out_.Line(HeaderLine(logon));
  out_.Line("CALLER #" + StoredNumberText(callNumber));
  out_.Line(std::string("   ").append(logon));
}

// Each line whole: a call's "CALLER" line and the "------" separators stand
// at the margin, the logon line after a "CALLER" line is indented by 3
// blanks and every other line by 8. Leading blanks are dropped first, so
// the layout is the same however the BBS indented its lines.
void NewMonthLog::Line(std::string_view raw) {
  const std::string_view trimmed = TrimLeftView(raw);
  if (afterCaller_) {
    item_.assign("   ").append(trimmed);
    afterCaller_ = false;
  } else if (StartsWith(trimmed, "------")) {
    item_.assign(trimmed);
  } else if (UpperPrefixIs(trimmed, "CALLER")) {
    item_.assign(trimmed);
    console_.Dot();
    afterCaller_ = true;
  } else {
    item_.assign("        ").append(trimmed);
  }
  out_.Line(item_);
}

void NewMonthLog::Close() {
  out_.Close();
  console_.PrintLine();
}

}  // namespace kalo
