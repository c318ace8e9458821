#include "callerlog/scanner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "callerlog/classifier.h"
#include "callerlog/log_line_facts.h"
#include "callerlog/rollover.h"
#include "callerlog/user_totals.h"
#include "driver/run.h"
#include "platform/basic_text.h"
#include "platform/coding.h"
#include "platform/number_text.h"
#include "platform/text_file.h"

namespace kalo {

namespace {

constexpr int kShownWidth = 72;       // log lines are shown and listed cut to this
constexpr size_t kHeaderWidth = 77;   // the header on row 9 is padded to this
constexpr int kSpeedClasses[] = {0, 300, 1200, 2400, 4800, 9600, 2000, 4400, 6800};

// A short text put together from parts in a fixed buffer (date and time
// digits), cut at the buffer's size.
class ShortText {
 public:
  ShortText& operator+=(std::string_view part) {
    size_t n = std::min(part.size(), sizeof(buffer_) - size_);
    part.copy(buffer_ + size_, n);
    size_ += n;
    return *this;
  }
  operator std::string_view() const { return {buffer_, size_}; }

 private:
  char buffer_[32];
  size_t size_ = 0;
};

float Seconds(std::string_view hour, std::string_view minute, std::string_view second) {
  return (TextToNumber(hour) * 60.0f + TextToNumber(minute)) * 60.0f + TextToNumber(second);
}

// The call header on row 9: " Caller #", the number, the caller's name,
// the logon time, the date and the speed, two blanks between them, then
// blanks to at least 78 characters and as many more as the name is long;
// written from column 2 in colour 31. On a screen nobody watches it is put
// together and written only before anything else is written, or when the
// scan ends: the next call's header writes over all of it, but for the
// character at column 80 when the next is shorter, which is kept aside.
class CallHeader {
 public:
  void Set(Console& console, float number, std::string_view name, std::string_view hhmm, std::string_view date,
           bool local, float speed) {
    if (pending_ && ReachesLastColumn()) {
      lastColumn_ = CharAt(kLastColumnAt);
      lastColumnKept_ = true;
    }
    number_ = number;
    SetText(name_, name);
    hhmmSize_ = std::min(hhmm.size(), sizeof hhmm_);
    hhmm.copy(hhmm_, hhmmSize_);
    SetText(date_, date);
    local_ = local;
    speed_ = speed;
    filled_ = kCaller.size() + NumberTextLength(number_) + name_.size() + hhmmSize_ + date_.size() +
              (local_ ? kLocal.size() : NumberTextLength(speed_) + kBps.size()) + 4 * kGap.size();
    pending_ = true;
    if (console.Watched()) Flush(console);
  }

  // Writes the header that waits.
  void Flush(Console& console) {
    if (!pending_) return;
    pending_ = false;
    if (lastColumnKept_ && !ReachesLastColumn()) console.WriteAt(9, 80, std::string_view(&lastColumn_, 1), 31);
    lastColumnKept_ = false;
    char number[kNumberTextRoom];
    char speed[kNumberTextRoom + 4];
    text_.resize(std::max(filled_ + name_.size(), kHeaderWidth + 1));
    char* at = text_.data();
    for (std::string_view part : Parts(number, speed)) at = std::copy(part.begin(), part.end(), at);
    std::fill(at, text_.data() + text_.size(), ' ');
    console.WriteAt(9, 2, text_, 31);
  }

 private:
  static constexpr std::string_view kCaller = " Caller #";
  static constexpr std::string_view kGap = "  ";
  static constexpr std::string_view kLocal = "Local";
  static constexpr std::string_view kBps = " Bps";
  // The character at column 80: the first past the shortest header.
  static constexpr size_t kLastColumnAt = kHeaderWidth + 1;

  // The parts in order; the number texts are written in the rooms given.
  std::array<std::string_view, 10> Parts(char* number, char* speed) const {
    const std::string_view numberText(number, static_cast<size_t>(WriteNumberText(number_, number) - number));
    std::string_view speedText = kLocal;
    if (!local_) {
      char* end = WriteNumberText(speed_, speed);
      end = std::copy(kBps.begin(), kBps.end(), end);
      speedText = std::string_view(speed, static_cast<size_t>(end - speed));
    }
    return {kCaller, numberText, kGap, name_, kGap, std::string_view(hhmm_, hhmmSize_), kGap, date_, kGap, speedText};
  }

  bool ReachesLastColumn() const { return filled_ + name_.size() > kLastColumnAt; }

  char CharAt(size_t i) const {
    if (i >= filled_) return ' ';
    char number[kNumberTextRoom];
    char speed[kNumberTextRoom + 4];
    for (std::string_view part : Parts(number, speed)) {
      if (i < part.size()) return part[i];
      i -= part.size();
    }
    return ' ';
  }

  bool pending_ = false;
  float number_ = 0;
  std::string name_;
  char hhmm_[5] = {};
  size_t hhmmSize_ = 0;
  std::string date_;
  bool local_ = false;
  float speed_ = 0;
  size_t filled_ = 0;  // the parts' length
  bool lastColumnKept_ = false;
  char lastColumn_ = ' ';
  std::string text_;
};

class Scanner {
 public:
  Scanner(Run& run, ScanState& scan) : run_(run), scan_(scan), users_(run.fs) {}

  // Scans the log, and leaves every log line that was to stay on the
  // screen written, also when the scan stops with an error.
  void Scan();

 private:
  enum class CallOutcome { Processed, Skipped, RolledOver };

  void ScanLines();
  // The next line of the log, blanks trimmed at both ends, into LogLine;
  // false (LogLine unchanged) at the end of the log. With `facts`, what
  // the reader found of the line (not inspected when it did not look).
  bool ReadLogLine(LogLineFacts* facts = nullptr);
  CallOutcome BeginCall();
  bool SkipToNextCall();
  void FlushUserRecord();
  void ApplyLogoff(LogLineFacts facts);
  // Counts the call's speed class; true for a local logon, whose header
  // shows "Local" instead of ConnectSpeed.
  bool CountSpeed();
  void ShowLine();
  // Writes what waits to be shown: the call header and the log lines.
  void ShowWaiting();

  Run& run_;
  ScanState& scan_;
  UserTotals users_;
  CallHeader header_;
  // The year and month of the last call date, worked out once per date.
  bool dateDigitsKnown_ = false;
  float digitsOfDate_ = 0.0f;
  float yearOfDate_ = 0.0f, monthOfDate_ = 0.0f;
  float logonSeconds_ = 0.0f;  // LogonTime in seconds, worked out when it is read
};

bool Scanner::ReadLogLine(LogLineFacts* facts) {
  std::string_view raw;
  uint64_t mark = LineReader::kNotInspected;
  if (!scan_.log.ReadLineView(raw, facts ? &mark : nullptr)) return false;
  SetText(scan_.LogLine, TrimBlanksView(raw));
  if (facts) *facts = LogLineFacts(mark);
  return true;
}

void Scanner::Scan() {
  try {
    ScanLines();
  } catch (...) {
    ShowWaiting();
    throw;
  }
  ShowWaiting();
}

void Scanner::ShowWaiting() {
  header_.Flush(run_.console);
  scan_.shown.Flush(run_.console);
}

void Scanner::ScanLines() {
  std::string& line = scan_.LogLine;
  bool rolledOver = false;
  LogLineFacts facts;
  while (!rolledOver && ReadLogLine(&facts)) {
    if (line.empty()) continue;
    if (!facts.Inspected()) facts = LogLineFacts::Of(line, LogLineFacts());

    if (facts.RuleLine()) continue;
    scan_.LineColor = facts.ModemColor();
    if (scan_.LineColor == 0) {
      if (facts.TransferLine()) {
        scan_.LineColor = 9;  // a transfer summary
      } else if (!scan_.CurrentUserName.empty() && StartsWith(line, scan_.CurrentUserName)) {
        // The caller's name line: no later line of the call can match " ".
        scan_.CurrentUserName.assign(1, ' ');
        ApplyLogoff(facts);
        continue;
      } else if (facts.CallRecord()) {
        // A call passed over leads straight to the next call record.
        CallOutcome outcome;
        while ((outcome = BeginCall()) == CallOutcome::Skipped) {
          if (!SkipToNextCall()) break;
        }
        if (outcome == CallOutcome::RolledOver) rolledOver = true;
        continue;
      } else {
        scan_.LineColor = ClassifyEvent(run_, scan_, facts);
      }
    }
    ShowLine();
  }

  // The last call's totals are still pending at the end of the log. After
  // a rollover they belong to the new month's first call, which the next
  // run counts from the new log.
  if (!rolledOver) FlushUserRecord();
  users_.Save();
}

void Scanner::ShowLine() {
  std::string& line = scan_.LogLine;
  if (line.size() > static_cast<size_t>(kShownWidth)) line.resize(kShownWidth);
  if (scan_.LineColor == 0) {
    scan_.LineColor = 17;  // not recognised: blinking blue
    if (run_.settings.TEST) AppendLine(run_.fs, "KALOTEST.LST", line);
  }
  // The line is read anew before it is looked at again.
  scan_.shown.ShowAndTake(run_.console, scan_.LineColor, line);
}

Scanner::CallOutcome Scanner::BeginCall() {
  MonthlyState& st = run_.state;
  Console& con = run_.console;
  FlushUserRecord();
  scan_.CallNumber = TextToNumber(std::string_view(scan_.LogLine).substr(8));

  LogLineFacts facts;
  ReadLogLine(&facts);  // the logon line
  const std::string_view line = scan_.LogLine;
  const bool placed = facts.Kind() == LogLineFacts::Places::Logon;
  int c = placed ? facts.Place(0) : Instr(line, "called");
  if (c == 0) return CallOutcome::Skipped;

  // The rest of the logon line is read only for a call that is counted, or
  // for the first call of the period, which dates it: a run passes over
  // every call counted before without looking further into it.
  std::string_view hhmm;
  ShortText yymmdd;
  bool logonRead = false;
  auto readLogon = [&] {
    logonRead = true;
    SetText(scan_.CurrentUserName, LeftView(line, c - 1));
    int a = placed ? facts.Place(1) : Instr(line, " at ");
    SetText(scan_.LogonTime[0], MidView(line, a + 4, 2));
    SetText(scan_.LogonTime[1], MidView(line, a + 7, 2));
    SetText(scan_.LogonTime[2], MidView(line, a + 10, 2));
    logonSeconds_ = Seconds(scan_.LogonTime[0], scan_.LogonTime[1], scan_.LogonTime[2]);
    hhmm = MidView(line, a + 4, 5);
    int o = placed ? facts.Place(2) : Instr(line, " on ");
    SetText(scan_.CallDateText, MidView(line, o + 4, 8));
    const std::string_view mdy = scan_.CallDateText;
    yymmdd += MidView(mdy, 7, 2);
    yymmdd += LeftView(mdy, 2);
    yymmdd += MidView(mdy, 4, 2);
  };
  auto logonTime = [&] {
    ShortText hhmmDigits;
    hhmmDigits += scan_.LogonTime[0];
    hhmmDigits += scan_.LogonTime[1];
    return TextToNumber(hhmmDigits);
  };

  if (st.PeriodStartDate == 0) {
    readLogon();
    st.PeriodStartDate = TextToNumber(yymmdd);
    st.PeriodStartTime = logonTime();
  }

  // Resume test: before this run counts its first call, only calls above
  // both the last counted and the highest seen are processed.
  if (scan_.CallNumber <= st.LastCallerNumber) {
    if (scan_.SearchNoticeShown != 1) {
      ShowWaiting();
      con.Print("Searching Log For Last Caller! ", Echo::No);
    }
    scan_.SearchNoticeShown = 1;
    if (scan_.CountingStarted == 0) return CallOutcome::Skipped;
  } else if (scan_.CallNumber <= st.HighestCallerNumber) {
    if (scan_.CountingStarted == 0) return CallOutcome::Skipped;
  } else {
    st.HighestCallerNumber = scan_.CallNumber;
  }

  if (!logonRead) readLogon();
  const std::string_view dateText = yymmdd;
  float date = TextToNumber(dateText);
  float month = TextToNumber(MidView(dateText, 3, 2));

  SetTextField(scan_.current.userName, scan_.CurrentUserName);
  scan_.current.calls = AddInt16(scan_.current.calls, 1);

  if (!dateDigitsKnown_ || st.LastCallDate != digitsOfDate_) {
    dateDigitsKnown_ = true;
    std::string last = DateDigits(st.LastCallDate);
    yearOfDate_ = TextToNumber(LeftView(last, 2));
    monthOfDate_ = TextToNumber(MidView(last, 3, 2));
    digitsOfDate_ = st.LastCallDate;
  }
  run_.PreviousYear = yearOfDate_;
  run_.PreviousMonth = monthOfDate_;

  if (month != run_.PreviousMonth && run_.PreviousMonth > 0) {
    if (st.EventCounters[1] > 10) {
      ShowWaiting();
      StartNewCallersLog(run_, scan_);
      return CallOutcome::RolledOver;
    }
    // Too few calls in the month to close it: the month simply goes on.
    run_.PreviousMonth = 0;
  }

  // Day slot: days 1, 8, 15, 22, 29 in slot 1 ... days 7, 14, 21, 28 in slot 7.
  float day = TextToNumber(RightView(dateText, 2));
  while (day > 7) day -= 7;
  if (day >= 1) st.WeekdayCalls[RoundHalfEven(day)] += 1;

  st.LastCallDate = date;

  long long hour = RoundHalfEven(TextToNumber(hhmm));
  if (hour >= 0 && hour <= 23) st.HourlyCalls[hour] += 1;

  if (scan_.CallNumber != st.LastCallerNumber &&
      (scan_.CallNumber > st.LastCallerNumber || scan_.CountingStarted == 1)) {
    scan_.CountingStarted = 1;
    st.LastCallerNumber = scan_.CallNumber;
    st.EventCounters[1] += 1;
  }

  const bool local = CountSpeed();
  scan_.shown.DropBeforeClearing(con);
  header_.Set(con, st.LastCallerNumber, scan_.CurrentUserName, hhmm, scan_.CallDateText, local, scan_.ConnectSpeed);
  con.ClearTextArea();
  return CallOutcome::Processed;
}

bool Scanner::CountSpeed() {
  MonthlyState& st = run_.state;
  const std::string& line = scan_.LogLine;
  int length = static_cast<int>(line.size());
  const std::string_view lastFour = RightView(line, 4);
  auto endsIn = [&](std::string_view upper) { return UpperPrefixIs(lastFour, upper); };
  // The speed window has 4 characters: it ends 6 characters before the
  // line end on "Baud." lines and 5 before it on "BPS." lines, so a five
  // digit speed is read by its last four digits (14400 reads as 4400).
  if (endsIn("AUD.") || endsIn("BPS.")) {
    int windowStart = endsIn("AUD.") ? length - 9 : length - 8;
    scan_.ConnectSpeed = TextToNumber(MidView(line, windowStart, 4));
    for (int k = 1; k <= 8; ++k) {
      if (scan_.ConnectSpeed == static_cast<float>(kSpeedClasses[k])) {
        st.BaudCalls[k] += 1;
        break;
      }
    }
    return false;
  }
  if (run_.settings.LOCAL_CALLS) {
    st.BaudCalls[0] += 1;
  } else {
    // Without LOCAL_CALLS a local logon is credited to the highest speed
    // class already in use (more than one call).
    for (int k = 8; k >= 1; --k) {
      if (st.BaudCalls[k] > 1) {
        st.BaudCalls[k] += 1;
        break;
      }
    }
  }
  return true;
}

bool Scanner::SkipToNextCall() {
  if (!scan_.log.SkipToLineBeginning("CALLER #")) return false;
  ReadLogLine();
  scan_.LineColor += 1;
  if (scan_.LineColor > 15) scan_.LineColor = 1;
  Console& con = run_.console;
  ShowWaiting();
  con.WriteAt(con.CursorRow(), con.CursorColumn(), NumberText(scan_.CallNumber), scan_.LineColor);
  return true;
}

void Scanner::FlushUserRecord() {
  if (scan_.current.calls != 0) users_.Merge(scan_.current);
  // Clearing leaves the name and sets every count to 0.
  UserRecord& r = scan_.current;
  r.calls = 0;
  r.minutesOnline = 0;
  r.filesUploaded = r.filesDownloaded = r.messagesLeft = 0;
  r.doorBulletinsRead = r.mainBulletinsRead = r.doorsEntered = r.extensionsUsed = 0;
}

void Scanner::ApplyLogoff(LogLineFacts facts) {
  const std::string_view line = scan_.LogLine;
  int j = facts.Kind() == LogLineFacts::Places::Logoff ? facts.Place(0) : Instr(line, "off at");
  if (j <= 1) return;
  std::string_view t = j + 7 >= 1 && static_cast<size_t>(j + 6) < line.size() ? line.substr(j + 6)
                                                                             : std::string_view();
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  if (t.size() < 8) return;
  float logoff = Seconds(MidView(t, 1, 2), MidView(t, 4, 2), MidView(t, 7, 2));
  float logon = logonSeconds_;
  if (logoff < logon) logoff += 86400.0f;  // the call ran past midnight
  float d = logoff - logon;
  if (d < 0) d = -d;
  if (d == 0) d = 1;
  scan_.current.minutesOnline = std::floor(d / 60.0f);
}

}  // namespace

void ScanCallersLog(Run& run, LineReader& log, WriteStream& uploads) {
  ScanState scan(log, uploads);
  Scanner(run, scan).Scan();
}

}  // namespace kalo
