#include "scan/rollover.h"

#include <string>

#include "files/month_end.h"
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

void StartNewCallersLog(ScanState& s) {
  Console& console = s.in.console;
  console.PrintLine();
  console.PrintLine("Starting New Callers Log");
  console.PrintLine();

  NewCallersLog out(s.in.fs);
  out.Line(HeaderLine(s.logLine));
  // The number as the next run reads it back: a call number of 10,000,000
  // or more with all its digits.
  out.Line("CALLER #" + StoredNumberText(s.callNumber));
  out.Line(std::string("   ").append(s.logLine));

  // The rest of the log, line by line and each line whole: a call's
  // "CALLER" line and the "------" separators stand at the margin, the
  // logon line after a "CALLER" line is indented by 3 blanks and every
  // other line by 8. Leading blanks are dropped first, so the layout is
  // the same however the BBS indented its lines.
  bool afterCaller = false;
  std::string_view line;
  std::string item;
  while (s.in.log.ReadLineView(line)) {
    const std::string_view trimmed = TrimLeftView(line);
    if (afterCaller) {
      item.assign("   ").append(trimmed);
      afterCaller = false;
    } else if (StartsWith(trimmed, "------")) {
      item.assign(trimmed);
    } else if (UpperPrefixIs(trimmed, "CALLER")) {
      item.assign(trimmed);
      console.Dot();
      afterCaller = true;
    } else {
      item.assign("        ").append(trimmed);
    }
    out.Line(item);
  }
  out.Close();
  console.PrintLine();
}

}  // namespace kalo
