#include "scan/scanner.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string_view>

#include "scan/classifier.h"
#include "scan/rollover.h"
#include "scan/scan_state.h"
#include "text/basic_text.h"
#include "text/coding.h"
#include "text/number_text.h"

namespace kalo {

namespace {

constexpr size_t kShownWidth = 72;   // log lines are shown and listed cut to this
constexpr size_t kHeaderWidth = 78;  // the header on row 9, its leading blank included, is padded to this
constexpr int kHeaderAttr = 31;      // bright white on blue
constexpr int kSpeedOfClass[] = {0, 300, 1200, 2400, 4800, 9600, 2000, 4400, 6800};

float Seconds(std::string_view hour, std::string_view minute, std::string_view second) {
  return (TextToNumber(hour) * 60.0f + TextToNumber(minute)) * 60.0f + TextToNumber(second);
}

// A short text of digits put together from parts (YYMMDD from MM-DD-YY,
// HHMM from HH and MM), held without an allocation.
class DigitText {
 public:
  void Set(std::initializer_list<std::string_view> parts) {
    size_ = 0;
    for (std::string_view p : parts) {
      const size_t n = std::min(p.size(), sizeof text_ - size_);
      p.copy(text_ + size_, n);
      size_ += n;
    }
  }
  std::string_view View() const { return {text_, size_}; }

 private:
  char text_[8];
  size_t size_ = 0;
};

class Scanner {
 public:
  explicit Scanner(const ScanInput& in) : s_(in) {}
  ScanResult Scan();

 private:
  enum class CallOutcome { Processed, Skipped, RolledOver };

  // The next line of the log, blanks trimmed at both ends, into logLine;
  // false (logLine unchanged) at the end of the log.
  bool ReadLogLine();
  CallOutcome BeginCall();
  bool SkipToNextCall();
  void FlushUserRecord();
  void ApplyLogoff();
  // Counts the call's speed class; true for a local logon, whose header
  // shows "Local" instead of the speed.
  bool CountSpeed();
  void ShowHeader(bool local, std::string_view hhmm);
  void ShowLine();

  ScanState s_;
  ScanResult result_;
  float logonSeconds_ = 0;  // the logon time in seconds, worked out when it is read
  // The month and two-digit year of the date previousDate_ (the last call
  // date they were worked out for; -1 before the first call).
  float previousDate_ = -1;
  float previousMonth_ = 0, previousYear_ = 0;
};

bool Scanner::ReadLogLine() {
  std::string_view raw;
  if (!s_.in.log.ReadLineView(raw)) return false;
  // NUL bytes in front of a line are no text: a board that writes at its
  // own place in a log made shorter under it leaves a run of them.
  raw.remove_prefix(std::min(raw.find_first_not_of(std::string_view(" \0", 2)), raw.size()));
  s_.logLine = TrimBlanksView(raw);
  return true;
}

ScanResult Scanner::Scan() {
  const std::string_view& line = s_.logLine;
  bool rolledOver = false;
  while (!rolledOver && ReadLogLine()) {
    if (line.empty()) continue;
    s_.lineColor = 0;
    switch (line[0]) {
      case '-':
        if (UpperPrefixIs(line, "-------")) continue;  // a rule: not shown
        break;
      case 'R':
      case 'r':
        if (UpperPrefixIs(line, "RETURNE")) s_.lineColor = 6;
        break;
      case 'E':
      case 'e':
        if (UpperPrefixIs(line, "ERROR C")) s_.lineColor = 7;
        break;
      case 'C':
      case 'c':
        if (UpperPrefixIs(line, "CONNECT")) s_.lineColor = 8;
        break;
      case '>':
        if (UpperPrefixIs(line, ">>> THI")) s_.lineColor = 9;
        break;
      default:
        break;
    }
    if (s_.lineColor == 0) {
      if (Instr(line, "bps") >= 2 && Instr(line, "cps") >= 2) {
        s_.lineColor = 9;  // a transfer summary
      } else if (!s_.currentUserName.empty() && StartsWith(line, s_.currentUserName)) {
        // The caller's name line: no later line of the call can match " ".
        s_.currentUserName.assign(1, ' ');
        ApplyLogoff();
        continue;
      } else if (StartsWith(line, "CALLER #")) {
        // A call passed over leads straight to the next call record.
        CallOutcome outcome;
        while ((outcome = BeginCall()) == CallOutcome::Skipped) {
          if (!SkipToNextCall()) break;
        }
        if (outcome == CallOutcome::RolledOver) rolledOver = true;
        continue;
      } else {
        s_.lineColor = ClassifyEvent(s_);
      }
    }
    ShowLine();
  }

  // The last call's totals are still pending at the end of the log. After
  // a rollover they belong to the new month's first call, which the next
  // run counts from the new log.
  if (!rolledOver) FlushUserRecord();
  s_.in.users.Save();
  return result_;
}

void Scanner::ShowLine() {
  std::string_view& line = s_.logLine;
  if (line.size() > kShownWidth) line = line.substr(0, kShownWidth);
  if (s_.lineColor == 0) {
    s_.lineColor = 17;  // not recognised: blinking blue
    if (s_.in.settings.testMode) s_.in.lists.Unrecognised(line);
  }
  ShowLogLine(s_, s_.lineColor, line);
}

Scanner::CallOutcome Scanner::BeginCall() {
  MonthlyState& st = s_.in.state;
  Console& console = s_.in.console;
  FlushUserRecord();
  s_.callNumber = TextToNumber(s_.logLine.substr(8));

  ReadLogLine();  // the logon line
  const std::string_view line = s_.logLine;
  const int c = Instr(line, "called");
  if (c == 0) return CallOutcome::Skipped;

  // The rest of the logon line is read only for a call that is counted, or
  // for the first call of the period, which dates it: a run passes over
  // every call counted before without looking further into it.
  std::string_view hhmm;
  DigitText yymmdd, hhmmDigits;
  bool logonRead = false;
  auto readLogon = [&] {
    logonRead = true;
    SetText(s_.currentUserName, LeftView(line, c - 1));
    // The time's hour, minute and second texts after " at ", the date's
    // MM-DD-YY after " on ".
    const int a = Instr(line, " at ");
    const std::string_view hour = MidView(line, a + 4, 2);
    const std::string_view minute = MidView(line, a + 7, 2);
    logonSeconds_ = Seconds(hour, minute, MidView(line, a + 10, 2));
    hhmm = MidView(line, a + 4, 5);
    hhmmDigits.Set({hour, minute});
    const int o = Instr(line, " on ");
    SetText(s_.callDateText, MidView(line, o + 4, 8));
    const std::string_view mdy = s_.callDateText;
    yymmdd.Set({MidView(mdy, 7, 2), LeftView(mdy, 2), MidView(mdy, 4, 2)});
  };

  if (st.PeriodStartDate == 0) {
    readLogon();
    st.PeriodStartDate = TextToNumber(yymmdd.View());
    st.PeriodStartTime = TextToNumber(hhmmDigits.View());
  }

  // Resume test: before this run counts its first call, only calls above
  // both the last counted and the highest seen are processed.
  if (s_.callNumber <= st.LastCallerNumber) {
    if (!s_.searchNoticeShown) console.Print("Searching Log For Last Caller! ", Echo::No);
    s_.searchNoticeShown = true;
    if (!s_.countingStarted) return CallOutcome::Skipped;
  } else if (s_.callNumber <= st.HighestCallerNumber) {
    if (!s_.countingStarted) return CallOutcome::Skipped;
  } else {
    st.HighestCallerNumber = s_.callNumber;
  }

  if (!logonRead) readLogon();
  const float date = TextToNumber(yymmdd.View());
  const float month = TextToNumber(MidView(yymmdd.View(), 3, 2));

  SetTextField(s_.current.userName, s_.currentUserName);
  s_.current.calls = AddInt16(s_.current.calls, 1);

  // The month and two-digit year of the last call processed, before this
  // call changes it (worked out again only when that date changes).
  if (st.LastCallDate != previousDate_) {
    previousDate_ = st.LastCallDate;
    const std::string last = DateDigits(st.LastCallDate);
    previousMonth_ = TextToNumber(MidView(last, 3, 2));
    previousYear_ = TextToNumber(LeftView(last, 2));
  }
  const float previousMonth = previousMonth_;
  const float previousYear = previousYear_;
  // Only a call of a real month (1 to 12) after a call of a real month can
  // close a month: a garbled or half-written date never does.
  const bool realMonths = month >= 1 && month <= 12 && previousMonth >= 1 && previousMonth <= 12;
  if (realMonths && month != previousMonth) {
    if (st.EventCounters[Event::Calls] > 10) {
      result_.monthChanged = true;
      result_.finished = {static_cast<int>(RoundHalfEven(previousMonth)), static_cast<int>(previousYear)};
      StartNewCallersLog(s_);
      return CallOutcome::RolledOver;
    }
    // Too few calls in the month to close it: the month simply goes on.
  }

  // Day slot: days 1, 8, 15, 22, 29 in slot 1 ... days 7, 14, 21, 28 in slot 7.
  float day = TextToNumber(RightView(yymmdd.View(), 2));
  while (day > 7) day -= 7;
  if (day >= 1) st.WeekdayCalls[RoundHalfEven(day)] += 1;

  st.LastCallDate = date;

  const long long hour = RoundHalfEven(TextToNumber(hhmm));
  if (hour >= 0 && hour <= 23) st.HourlyCalls[hour] += 1;

  if (s_.callNumber != st.LastCallerNumber && (s_.callNumber > st.LastCallerNumber || s_.countingStarted)) {
    s_.countingStarted = true;
    // A call number that does not read as a number above 0 never moves the
    // resume point: every later run would count the month again.
    if (s_.callNumber >= 1) st.LastCallerNumber = s_.callNumber;
    st.EventCounters[Event::Calls] += 1;
  }

  const bool local = CountSpeed();
  ShowHeader(local, hhmm);
  console.ClearTextArea();
  return CallOutcome::Processed;
}

// The call header on row 9: " Caller #", the number, the caller's name,
// the logon time, the date and the speed, two blanks between them, then as
// many blanks as the name is long, and blanks up to the header's width.
void Scanner::ShowHeader(bool local, std::string_view hhmm) {
  // Only what reaches the screen is put together: from column 2 to 80.
  char text[Console::kColumns - 1];
  size_t length = 0;  // of the whole header; its start is in text
  auto put = [&](std::string_view part) {
    if (length < sizeof text) part.copy(text + length, std::min(part.size(), sizeof text - length));
    length += part.size();
  };
  char number[kNumberTextRoom];
  put(" Caller #");
  put(std::string_view(number, static_cast<size_t>(WriteNumberText(s_.in.state.LastCallerNumber, number) - number)));
  put("  ");
  put(s_.currentUserName);
  put("  ");
  put(hhmm);
  put("  ");
  put(s_.callDateText);
  put("  ");
  if (local) {
    put("Local");
  } else {
    put(std::string_view(number, static_cast<size_t>(WriteNumberText(s_.connectSpeed, number) - number)));
    put(" Bps");
  }
  const size_t filled = std::min(length, sizeof text);
  length = std::max(length + s_.currentUserName.size(), kHeaderWidth);
  const size_t shown = std::min(length, sizeof text);
  std::fill(text + filled, text + shown, ' ');
  s_.in.console.WriteAt(9, 2, std::string_view(text, shown), kHeaderAttr);
}

bool Scanner::CountSpeed() {
  MonthlyState& st = s_.in.state;
  const std::string_view line = s_.logLine;
  const int length = static_cast<int>(line.size());
  const std::string_view lastFour = RightView(line, 4);
  // The speed window has 4 characters: it ends 6 characters before the
  // line end on "Baud." lines and 5 before it on "BPS." lines, so a five
  // digit speed is read by its last four digits (14400 reads as 4400).
  const bool baud = UpperPrefixIs(lastFour, "AUD.");
  if (baud || UpperPrefixIs(lastFour, "BPS.")) {
    const int windowStart = baud ? length - 9 : length - 8;
    s_.connectSpeed = TextToNumber(MidView(line, windowStart, 4));
    for (int k = 1; k <= 8; ++k) {
      if (s_.connectSpeed == static_cast<float>(kSpeedOfClass[k])) {
        st.BaudCalls[k] += 1;
        break;
      }
    }
    return false;
  }
  if (s_.in.settings.localCalls) {
    st.BaudCalls[static_cast<int>(SpeedClass::Local)] += 1;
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
  if (!s_.in.log.SkipToLineBeginning("CALLER #")) return false;
  ReadLogLine();
  s_.lineColor += 1;
  if (s_.lineColor > 15) s_.lineColor = 1;
  Console& console = s_.in.console;
  console.WriteAt(console.CursorRow(), console.CursorColumn(), NumberText(s_.callNumber), s_.lineColor);
  return true;
}

void Scanner::FlushUserRecord() {
  if (s_.current.calls != 0) s_.in.users.Merge(s_.current);
  ClearCounts(s_.current);
}

void Scanner::ApplyLogoff() {
  const std::string_view line = s_.logLine;
  const int j = Instr(line, "off at");
  if (j <= 1) return;
  const std::string_view t = TrimBlanksView(MidView(line, j + 7));
  if (t.size() < 8) return;
  float logoff = Seconds(MidView(t, 1, 2), MidView(t, 4, 2), MidView(t, 7, 2));
  if (logoff < logonSeconds_) logoff += 86400.0f;  // the call ran past midnight
  float d = logoff - logonSeconds_;
  if (d < 0) d = -d;
  if (d == 0) d = 1;
  s_.current.minutesOnline = std::floor(d / 60.0f);
}

}  // namespace

ScanResult ScanCallersLog(const ScanInput& in) { return Scanner(in).Scan(); }

}  // namespace kalo
