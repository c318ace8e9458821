#include "callerlog/rollover.h"

#include <string>

#include "driver/run.h"
#include "platform/basic_text.h"
#include "platform/number_text.h"

namespace kalo {

namespace {

constexpr const char* kNewLog = "NEW.LOG";
// NEW.LOG is written in pieces of about this size, so that a long log is
// neither held whole in memory nor written a line at a time.
constexpr size_t kWriteChunk = 1 << 16;

class NewLogWriter {
 public:
  explicit NewLogWriter(FileSystem& fs) : out_(fs.OpenWrite(kNewLog, WriteMode::Truncate)) {}
  void Line(std::string_view text) {
    pending_ += text;
    pending_ += "\r\n";
    if (pending_.size() >= kWriteChunk) Flush();
  }
  void Close() {
    Flush();
    out_->Close();
  }

 private:
  void Flush() {
    if (pending_.empty()) return;
    out_->Write(pending_);
    pending_.clear();
  }
  std::unique_ptr<WriteStream> out_;
  std::string pending_;
};

// The header takes the logon time and date at the same landmarks as the
// scanner: the 5 characters HH:MM after " at " and the 8 characters
// MM-DD-YY after " on ". Without a landmark the columns count from the
// start of the line.
std::string HeaderLine(const std::string& logon) {
  int at = Instr(logon, " at ");
  int on = Instr(logon, " on ");
  return ">>> This callers log was started at " + Mid(logon, at + 4, 5) + " on " +
         Mid(logon, on + 4, 8) + ". <<<";
}

}  // namespace

void StartNewCallersLog(Run& run, ScanState& scan) {
  run.MonthChanged = 1;
  Console& con = run.console;
  con.PrintLine();
  con.PrintLine("Starting New Callers Log");
  con.PrintLine();

  NewLogWriter out(run.fs);
  out.Line(HeaderLine(scan.LogLine));
  out.Line("CALLER #" + NumberText(scan.CallNumber));
  out.Line("   " + scan.LogLine);

  // The rest of the log, line by line and each line whole: a call's
  // "CALLER" line and the "------" separators stand at the margin, the
  // logon line after a "CALLER" line is indented by 3 blanks and every
  // other line by 8. Leading blanks are dropped first, so the layout is
  // the same however the BBS indented its lines.
  bool afterCaller = false;
  std::string line;
  while (scan.log.ReadLine(line)) {
    std::string item = TrimLeft(line);
    if (afterCaller) {
      out.Line("   " + item);
      afterCaller = false;
    } else if (StartsWith(item, "------")) {
      out.Line(item);
    } else if (UpperCase(Left(item, 6)) == "CALLER") {
      out.Line(item);
      con.Dot();
      afterCaller = true;
    } else {
      out.Line("        " + item);
    }
  }
  out.Close();
  con.PrintLine();
}

}  // namespace kalo
