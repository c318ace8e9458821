#include "scan/scanner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "scan/callers_log.h"
#include "scan/classifier.h"
#include "scan/line_colors.h"
#include "scan/rollover.h"
#include "text/basic_text.h"
#include "text/coding.h"
#include "text/number_text.h"

namespace kalo {

namespace {

constexpr size_t kShownWidth = 72;   // log lines are shown and listed cut to this
constexpr size_t kHeaderWidth = 78;  // the header on row 9, its leading blank included, is padded to this
constexpr Attribute kHeaderAttr{Color::White, Color::Blue};
constexpr int kShownColumn = 7;      // where a log line is shown in the text area
const char* const kSearchNotice = "Searching Log For Last Caller! ";

// A transfer summary: "bps" and "cps" both after the first column.
constexpr LineColor kTransferColor = LineColor::LightBlue;

// The speed classes 1 to 8 by their speeds; 19200 and faster is class 9.
constexpr float kClassSpeeds[] = {0, 300, 1200, 2400, 4800, 9600, 12000, 14400, 16800};
constexpr float kFastest = 19200;

// The class of a connect speed; 0 for a speed in no class.
int SpeedClassOf(float speed) {
  for (int k = 1; k < static_cast<int>(std::size(kClassSpeeds)); ++k) {
    if (speed == kClassSpeeds[k]) return k;
  }
  return speed >= kFastest ? kFastSpeedClass : 0;
}

// The connect speed of a modem call's logon line: the run of digits that
// ends where the 4-character speed window ends, 6 characters before the
// line end on "Baud." lines and 5 before it on "BPS." lines. False for a
// local logon (any other ending).
bool ConnectSpeedOf(std::string_view logon, float& speed) {
  const std::string_view lastFour = RightView(logon, 4);
  const bool baud = UpperPrefixIs(lastFour, "AUD.");
  if (!baud && !UpperPrefixIs(lastFour, "BPS.")) return false;
  const long long windowEnd = static_cast<long long>(logon.size()) - (baud ? 6 : 5);  // characters up to it
  size_t first = windowEnd > 0 ? static_cast<size_t>(windowEnd) : 0;
  const size_t end = first;
  while (first > 0 && logon[first - 1] >= '0' && logon[first - 1] <= '9') --first;
  speed = TextToNumber(std::string_view(logon.data() + first, end - first));
  return true;
}

float Seconds(std::string_view hour, std::string_view minute, std::string_view second) {
  return (TextToNumber(hour) * 60.0f + TextToNumber(minute)) * 60.0f + TextToNumber(second);
}

// A text of up to 8 characters of a date or a time, put together from
// parts (YYMMDD from MM-DD-YY, HHMM from HH and MM), held without an
// allocation.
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

// The parts of a logon line a counted call needs, cut from it.
struct Logon {
  std::string_view line;   // a view on the reader's block: good while BeginCall runs
  std::string_view name;   // the caller's name, with its blank before "called"
  std::string_view hhmm;   // the five characters HH:MM after " at "
  DigitText date;          // YYMMDD
  float seconds = 0;       // the logon time in seconds
  bool cut = false;
};

// The header on row 9 of a counted call, in its parts as they were when
// the call was counted (the next call changes them): " Caller #", the
// number, the caller's name, the logon time, the date and the speed, two
// blanks between them, then as many blanks as the name is long, and blanks
// up to the header's width; from column 2 to 80 at the most.
struct CallHeader {
  float number = 0;
  std::string name;  // with its blank before "called"
  DigitText hhmm;
  DigitText date;    // MM-DD-YY
  bool local = false;
  float speed = 0;

  // The length of the parts as Put puts them, without the blanks after
  // them.
  size_t PartsLength() const {
    return 9 + NumberTextSize(number) + 2 + name.size() + 2 + hhmm.View().size() + 2 + date.View().size() + 2 +
           (local ? 5 : NumberTextSize(speed) + 4);
  }
  // How many characters reach the screen, for parts of `partsLength`.
  size_t Shown(size_t partsLength) const {
    return std::min(std::max(partsLength + name.size(), kHeaderWidth), static_cast<size_t>(Console::kColumns - 1));
  }
  // Puts the characters that reach the screen into `text` (room for 79);
  // returns how many.
  size_t Put(char* text) const {
    const size_t room = Console::kColumns - 1;
    size_t length = 0;
    auto put = [&](std::string_view part) {
      if (length < room) part.copy(text + length, std::min(part.size(), room - length));
      length += part.size();
    };
    char digits[kNumberTextRoom];
    put(" Caller #");
    put(std::string_view(digits, static_cast<size_t>(WriteNumberText(number, digits) - digits)));
    put("  ");
    put(name);
    put("  ");
    put(hhmm.View());
    put("  ");
    put(date.View());
    put("  ");
    if (local) {
      put("Local");
    } else {
      put(std::string_view(digits, static_cast<size_t>(WriteNumberText(speed, digits) - digits)));
      put(" Bps");
    }
    const size_t shown = Shown(length);
    if (length < shown) std::fill(text + length, text + shown, ' ');
    return shown;
  }
};

// What a reading from the log's first line passes over before the point
// where this one starts or stops: for the search display of the next run
// that starts there.
struct CallRecordsMet {
  uint64_t count = 0;
  float last = 0;
  float before = 0;
  bool anyLogon = false;
  float lowest = 0;

  void Begun(float number) {
    ++count;
    before = last;
    last = number;
  }
  void WithLogon(float number) {
    lowest = anyLogon ? std::min(lowest, number) : number;
    anyLogon = true;
  }
};

class Scanner {
 public:
  Scanner(const ScanInput& in, CallersLogReader& log, const ScanResume* resumeAt)
      : in_(in), st_(in.state), console_(in.console), log_(log), resumeAt_(resumeAt),
        targets_{in.state.EventCounters, current_, in.doors, in.bulletins, in.downloads, in.lists} {}
  ScanResult Scan();

 private:
  enum class CallOutcome { Processed, Skipped, RolledOver };

  // The next line, as the scan compares it, into line_; false (line_
  // unchanged) at the end of the part read.
  bool NextLine() { return log_.NextLine(line_); }
  void ScanLine();
  bool ScannerOwnLine();
  void ClassifyEventLine();
  void ShowLine();

  CallOutcome BeginCall();
  bool ReadLogon();
  void CutLogon();
  bool PassesResumeTest();
  void OpenCallerRecord();
  bool ClosesMonth(float month);
  void StartNewMonth();
  void CountDayAndHour();
  void CountCall();
  bool CountSpeed();
  void ShowHeader(bool local);
  void DrawHeader();

  bool SkipToNextCall();
  void JumpToResumePoint();
  void FlushUserRecord();
  void ApplyLogoff();

  const ScanInput& in_;
  MonthlyState& st_;
  Console& console_;
  CallersLogReader& log_;
  // Where the last run stopped, until the reading jumps there (nullptr:
  // no jump).
  const ScanResume* resumeAt_;
  EventTargets targets_;
  ScanResult result_;

  // The current line, a view that holds until the log is read again.
  std::string_view line_;
  std::string currentUserName_;  // with its blank before "called"; " " after the name line
  DigitText callDateText_;       // MM-DD-YY as the logon line has it
  float callNumber_ = 0;         // of the current call record
  LineColor lineColor_ = LineColor::None;
  int searchColor_ = 0;          // of the call numbers drawn while calls are passed over
  float connectSpeed_ = 0;
  bool countingStarted_ = false;  // this run counted a call
  bool searchNoticeShown_ = false;
  UserRecord current_{};          // the current caller's totals
  Logon logon_;
  // The header of the call counted last; while it waits to be drawn, the
  // cell in column 80 as the headers before it left it (0: as it is).
  CallHeader header_;
  bool headerWaits_ = false;
  char lastCell_ = 0;
  // The month and two-digit year of the date previousDate_ (the last call
  // date they were worked out for; -1 before the first call).
  float previousDate_ = -1;
  float previousMonth_ = 0, previousYear_ = 0;

  CallRecordsMet met_;
  // A line that begins a call record for a reading that passes over calls
  // but not for this one, or a call record whose logon line was not read:
  // a later reading may meet the part read otherwise.
  bool readingsDiffer_ = false;
};

ScanResult Scanner::Scan() {
  try {
    while (!result_.monthChanged && NextLine()) ScanLine();
  } catch (...) {
    // A scan that stops leaves the screen as it was when it stopped.
    if (headerWaits_) DrawHeader();
    throw;
  }
  if (headerWaits_) DrawHeader();

  // The last call's totals are still pending at the end of the log. After
  // a rollover they belong to the new month's first call, which the next
  // run counts from the new log.
  if (!result_.monthChanged) FlushUserRecord();
  in_.users.Save();

  result_.bytesRead = log_.Offset();
  if (!result_.monthChanged && !readingsDiffer_) {
    ScanResume r;
    r.offset = result_.bytesRead;
    const LogFingerprints f = FingerprintLog(in_.fs, in_.callersLog, r.offset);
    r.headFingerprint = f.head;
    r.tailFingerprint = f.tail;
    r.callRecords = met_.count;
    r.lastCallNumber = met_.last;
    r.callNumberBefore = met_.before;
    r.anyLogon = met_.anyLogon;
    r.lowestCallNumber = met_.lowest;
    result_.resume = r;
  }
  return result_;
}

void Scanner::ScanLine() {
  if (line_.empty()) return;
  lineColor_ = LineColor::None;
  if (ScannerOwnLine()) return;
  if (lineColor_ == LineColor::None) {
    if (Instr(line_, "bps") >= 2 && Instr(line_, "cps") >= 2) {
      lineColor_ = kTransferColor;
    } else if (IsNameLine(line_, currentUserName_)) {
      // No later line of the call can match " ".
      currentUserName_.assign(1, ' ');
      ApplyLogoff();
      return;
    } else if (IsCallRecordLine(line_)) {
      // A call passed over leads straight to the next call record; the
      // numbers drawn meanwhile take the colours from the first on.
      searchColor_ = 0;
      CallOutcome outcome;
      while ((outcome = BeginCall()) == CallOutcome::Skipped) {
        if (!SkipToNextCall()) break;
      }
      return;
    } else {
      ClassifyEventLine();
    }
  }
  // Passing over calls, a line like this begins a call record.
  if ((line_[0] == 'C' || line_[0] == 'c' || line_[0] == ' ') && UpperPrefixIs(TrimLeftView(line_), "CALLER #")) {
    readingsDiffer_ = true;
  }
  ShowLine();
}

// The lines the scan shows without classifying them, by their first 7
// characters in any case, and the rule lines it does not show: true for a
// line that is done with (not shown).
bool Scanner::ScannerOwnLine() {
  switch (line_[0]) {
    case '-':
      return UpperPrefixIs(line_, "-------");
    case 'R':
    case 'r':
      if (UpperPrefixIs(line_, "RETURNE")) lineColor_ = LineColor::Brown;
      break;
    case 'E':
    case 'e':
      if (UpperPrefixIs(line_, "ERROR C")) lineColor_ = LineColor::LightGrey;
      break;
    case 'C':
    case 'c':
      if (UpperPrefixIs(line_, "CONNECT")) lineColor_ = LineColor::DarkGrey;
      break;
    case '>':
      if (UpperPrefixIs(line_, ">>> THI")) lineColor_ = LineColor::LightBlue;
      break;
    default:
      break;
  }
  return false;
}

void Scanner::ClassifyEventLine() {
  const CallOfLine call{currentUserName_, callDateText_.View()};
  const ClassifiedLine classified = ClassifyEvent(line_, call, targets_);
  lineColor_ = classified.color;
  if (!classified.describedByNextLine) return;
  // An upload: the line is shown before the line after it, its
  // description, is read as it stands (not trimmed) and shown in its place.
  // At the end of the log the upload line stays.
  console_.ShowLine(kShownColumn, AttributeOf(kUploadLineColor), line_);
  std::string_view raw;
  if (log_.NextRawLine(raw)) line_ = raw;
  lineColor_ = ClassifyDescription(line_, lineColor_, call, targets_);
}

void Scanner::ShowLine() {
  if (line_.size() > kShownWidth) line_ = line_.substr(0, kShownWidth);
  if (lineColor_ == LineColor::None) {
    lineColor_ = LineColor::BlinkingBlue;
    if (in_.settings.testMode) in_.lists.Unrecognised(line_);
  }
  console_.ShowLine(kShownColumn, AttributeOf(lineColor_), line_);
}

// A call record: its logon line, the resume test, and for a call this run
// counts, its counters and the header on row 9.
Scanner::CallOutcome Scanner::BeginCall() {
  FlushUserRecord();
  callNumber_ = TextToNumber(line_.substr(8));
  met_.Begun(callNumber_);
  logon_.cut = false;
  if (!ReadLogon()) return CallOutcome::Skipped;
  met_.WithLogon(callNumber_);

  // The rest of the logon line is cut only for a call that is counted, or
  // for the first call of the period, which dates it: a run passes over
  // every call counted before without looking further into it.
  if (st_.PeriodStartDate == 0) {
    CutLogon();
    st_.PeriodStartDate = TextToNumber(logon_.date.View());
    // HHMM, from the HH:MM after " at ".
    DigitText time;
    time.Set({LeftView(logon_.hhmm, 2), MidView(logon_.hhmm, 4, 2)});
    st_.PeriodStartTime = TextToNumber(time.View());
  }
  if (!PassesResumeTest()) return CallOutcome::Skipped;
  if (!logon_.cut) CutLogon();

  OpenCallerRecord();
  if (ClosesMonth(TextToNumber(MidView(logon_.date.View(), 3, 2)))) {
    StartNewMonth();
    return CallOutcome::RolledOver;
  }
  CountDayAndHour();
  CountCall();
  ShowHeader(CountSpeed());
  console_.ClearTextArea();
  return CallOutcome::Processed;
}

// The line after the "CALLER #" line: false when there is none, or when it
// holds no "called" (no call).
bool Scanner::ReadLogon() {
  if (!NextLine()) {
    // The record's last line was its "CALLER #" line: a reading of the log
    // grown since takes the next line as its logon line.
    readingsDiffer_ = true;
    return false;
  }
  logon_.line = line_;
  return CallerNameOf(line_, logon_.name);
}

// The logon time's hour, minute and second after " at ", and the date's
// MM-DD-YY after " on ".
void Scanner::CutLogon() {
  Logon& l = logon_;
  const std::string_view line = l.line;
  SetText(currentUserName_, l.name);
  const int a = Instr(line, " at ");
  const std::string_view hour = MidView(line, a + 4, 2);
  const std::string_view minute = MidView(line, a + 7, 2);
  l.seconds = Seconds(hour, minute, MidView(line, a + 10, 2));
  l.hhmm = MidView(line, a + 4, 5);
  const int o = Instr(line, " on ");
  callDateText_.Set({MidView(line, o + 4, 8)});
  const std::string_view mdy = callDateText_.View();
  l.date.Set({MidView(mdy, 7, 2), LeftView(mdy, 2), MidView(mdy, 4, 2)});
  l.cut = true;
}

// Before this run counts its first call, only calls above both the last
// counted and the highest seen are processed.
bool Scanner::PassesResumeTest() {
  if (callNumber_ <= st_.LastCallerNumber) {
    if (!searchNoticeShown_) console_.Print(kSearchNotice, Echo::No);
    searchNoticeShown_ = true;
    return countingStarted_;
  }
  if (callNumber_ <= st_.HighestCallerNumber) return countingStarted_;
  st_.HighestCallerNumber = callNumber_;
  return true;
}

void Scanner::OpenCallerRecord() {
  SetTextField(current_.userName, currentUserName_);
  current_.calls = AddInt16(current_.calls, 1);
}

// True when the call is of another month than the last call processed and
// the month has more than 10 calls: the month ends.
bool Scanner::ClosesMonth(float month) {
  // The month and two-digit year of the last call processed, before this
  // call changes it (worked out again only when that date changes).
  if (st_.LastCallDate != previousDate_) {
    previousDate_ = st_.LastCallDate;
    const std::string last = DateDigits(st_.LastCallDate);
    previousMonth_ = TextToNumber(MidView(last, 3, 2));
    previousYear_ = TextToNumber(LeftView(last, 2));
  }
  // Only a call of a real month (1 to 12) after a call of a real month can
  // close a month: a garbled or half-written date never does. With too few
  // calls in the month to close it, the month simply goes on.
  const bool realMonths = month >= 1 && month <= 12 && previousMonth_ >= 1 && previousMonth_ <= 12;
  if (!realMonths || month == previousMonth_) return false;
  if (!(st_.EventCounters[Event::Calls] > 10)) return false;
  result_.monthChanged = true;
  result_.finished = {static_cast<int>(RoundHalfEven(previousMonth_)), static_cast<int>(previousYear_)};
  return true;
}

// NEW.LOG: the new month's first call and every line after it.
void Scanner::StartNewMonth() {
  NewMonthLog out(in_.fs, console_, logon_.line, callNumber_);
  std::string_view raw;
  while (log_.NextRawLine(raw)) out.Line(raw);
  out.Close();
}

void Scanner::CountDayAndHour() {
  // Day slot: days 1, 8, 15, 22, 29 in slot 1 ... days 7, 14, 21, 28 in slot 7.
  float day = TextToNumber(RightView(logon_.date.View(), 2));
  while (day > 7) day -= 7;
  if (day >= 1) st_.WeekdayCalls[RoundHalfEven(day)] += 1;

  st_.LastCallDate = TextToNumber(logon_.date.View());

  const long long hour = RoundHalfEven(TextToNumber(logon_.hhmm));
  if (hour >= 0 && hour <= 23) st_.HourlyCalls[hour] += 1;
}

void Scanner::CountCall() {
  if (!(callNumber_ != st_.LastCallerNumber && (callNumber_ > st_.LastCallerNumber || countingStarted_))) return;
  countingStarted_ = true;
  // A call number that does not read as a number above 0 never moves the
  // resume point: every later run would count the month again.
  if (callNumber_ >= 1) st_.LastCallerNumber = callNumber_;
  st_.EventCounters[Event::Calls] += 1;
}

// Counts the call's speed class; true for a local logon, whose header
// shows "Local" instead of the speed.
bool Scanner::CountSpeed() {
  if (ConnectSpeedOf(logon_.line, connectSpeed_)) {
    if (const int k = SpeedClassOf(connectSpeed_)) st_.BaudCalls[k] += 1;
    return false;
  }
  if (in_.settings.localCalls) {
    st_.BaudCalls[static_cast<int>(SpeedClass::Local)] += 1;
  } else {
    // Without LOCAL_CALLS a local logon is credited to the fastest class
    // already in use (more than one call).
    for (int k = kFastSpeedClass; k >= 1; --k) {
      if (st_.BaudCalls[k] > 1) {
        st_.BaudCalls[k] += 1;
        break;
      }
    }
  }
  return true;
}

// The call's header on row 9. On a screen somebody watches it is drawn at
// once. On one nobody watches, each header covers the one before it unseen
// (nothing else is drawn on row 9 while the scan runs), so it waits: its
// parts are kept, and it is drawn when the scan ends or stops. Only a long
// header reaches column 80: that cell is kept as the last header to reach
// it left it. Measured on a first run over the month of 20,000 new users:
// the scan's thread ran 1,063 against 1,132 million instructions
// (callgrind) with every header drawn, and the run took 134 against 146 ms
// (best of 21, run by turns).
void Scanner::ShowHeader(bool local) {
  CallHeader& h = header_;
  if (headerWaits_) {
    const size_t parts = h.PartsLength();
    constexpr size_t kLastCell = Console::kColumns - 2;  // column 80, from column 2
    if (h.Shown(parts) > kLastCell) {
      // Past its parts, the header is blanks.
      lastCell_ = ' ';
      if (parts > kLastCell) {
        char text[Console::kColumns - 1];
        h.Put(text);
        lastCell_ = text[kLastCell];
      }
    }
  }
  h.number = st_.LastCallerNumber;
  SetText(h.name, currentUserName_);
  h.hhmm.Set({logon_.hhmm});
  h.date = callDateText_;
  h.local = local;
  h.speed = connectSpeed_;
  headerWaits_ = true;
  const bool rowNineInTextArea = console_.TextAreaTop() <= 9 && console_.TextAreaBottom() >= 9;
  if (console_.Watched() || rowNineInTextArea) DrawHeader();
}

void Scanner::DrawHeader() {
  headerWaits_ = false;
  if (lastCell_ != 0) console_.WriteAt(9, Console::kColumns, std::string_view(&lastCell_, 1), kHeaderAttr);
  lastCell_ = 0;
  char text[Console::kColumns - 1];
  console_.WriteAt(9, 2, std::string_view(text, header_.Put(text)), kHeaderAttr);
}

// Passes over the rest of a call that is not counted, drawing the number
// of the call passed over in place in the next colour when the next call
// record is found; false at the end of the log.
bool Scanner::SkipToNextCall() {
  if (resumeAt_ && !countingStarted_) JumpToResumePoint();
  if (!log_.SkipToCallRecord()) return false;
  NextLine();
  if (++searchColor_ > 15) searchColor_ = 1;
  console_.WriteAtCursor(NumberText(callNumber_), Attribute::OfForegroundNumber(searchColor_));
  return true;
}

// Goes on at the point where the last run stopped: every call record before
// it is one that run counted or passed over, which a reading from here
// passes over too. The screen is left as that reading would leave it.
void Scanner::JumpToResumePoint() {
  const ScanResume& r = *resumeAt_;
  resumeAt_ = nullptr;
  if (log_.Offset() >= r.offset) return;
  log_.JumpTo(r.offset);
  result_.resumed = true;
  if (!searchNoticeShown_ && r.anyLogon && r.lowestCallNumber <= st_.LastCallerNumber) {
    console_.Print(kSearchNotice, Echo::No);
    searchNoticeShown_ = true;
  }
  // The number of the last call record but one was drawn when the last was
  // found.
  if (r.callRecords >= 2) {
    searchColor_ = static_cast<int>((r.callRecords - 2) % 15) + 1;
    console_.WriteAtCursor(NumberText(r.callNumberBefore), Attribute::OfForegroundNumber(searchColor_));
  }
  callNumber_ = r.lastCallNumber;
  met_.count = r.callRecords;
  met_.last = r.lastCallNumber;
  met_.before = r.callNumberBefore;
  met_.anyLogon = r.anyLogon;
  met_.lowest = r.lowestCallNumber;
}

void Scanner::FlushUserRecord() {
  if (current_.calls != 0) in_.users.Merge(current_);
  ClearCounts(current_);
}

// The caller's name line: "off at" and the logoff time HH:MM:SS give the
// call's length in whole minutes.
void Scanner::ApplyLogoff() {
  const int j = Instr(line_, "off at");
  if (j <= 1) return;
  const std::string_view t = TrimBlanksView(MidView(line_, j + 7));
  if (t.size() < 8) return;
  float logoff = Seconds(MidView(t, 1, 2), MidView(t, 4, 2), MidView(t, 7, 2));
  if (logoff < logon_.seconds) logoff += 86400.0f;  // the call ran past midnight
  float d = logoff - logon_.seconds;
  if (d < 0) d = -d;
  if (d == 0) d = 1;
  current_.minutesOnline = std::floor(d / 60.0f);
}

// The resume point can be used when the log still begins with what the last
// run read, the state is whole (its period dated, its last call counted no
// higher than its highest) and the point is not past where this scan stops.
bool CanResume(const ScanInput& in, const ScanResume& r, uint64_t end) {
  const MonthlyState& st = in.state;
  if (st.PeriodStartDate == 0 || st.LastCallerNumber > st.HighestCallerNumber || r.offset > end) return false;
  return FingerprintLog(in.fs, in.callersLog, r.offset) == LogFingerprints{r.headFingerprint, r.tailFingerprint};
}

}  // namespace

ScanResult ScanCallersLog(const ScanInput& in, const ScanOptions& options) {
  const uint64_t end = options.liveLog ? ScanEnd(in.fs, in.callersLog) : in.fs.FileSize(in.callersLog).value_or(0);
  const ScanResume* resumeAt = options.resume && CanResume(in, *options.resume, end) ? &*options.resume : nullptr;
  // Starting where the last run stopped, only what is new is read: too
  // little to read ahead.
  CallersLogReader log(in.fs, in.callersLog, end, resumeAt ? LineReader::ReadAhead::No : options.readAhead,
                       options.liveLog ? LineReader::LastLine::LeftUnlessEnded : LineReader::LastLine::Read);
  return Scanner(in, log, resumeAt).Scan();
}

}  // namespace kalo
