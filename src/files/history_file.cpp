/*
 * Turns a finished month's counters and callers into a MonthFigures, and such figures into lines
 * of comma-separated text and back. One table of columns, each with a getter and a setter, drives
 * both directions: HistoryHeader and HistoryLine walk it to write, and ParseHistory looks names up
 * in it to read. AppendMonthHistory adds a single line at the end of the file, while
 * WriteHistoryLines replaces the file whole. Hours stay text throughout; HoursTenths and
 * TenthsText turn them into integers and back for arithmetic.
 */
#include "files/history_file.h"

#include <cmath>
#include <functional>
#include <map>

#include "platform/line_reader.h"
#include "platform/text_file.h"
#include "text/basic_text.h"
#include "text/calendar.h"
#include "text/coding.h"
#include "text/hours_text.h"

namespace kalo {

namespace {

// A column of the file: its name, and how a month's figure becomes its
// value and back.
struct Column {
  const char* name;
  std::function<std::string(const MonthFigures&)> get;
  std::function<void(MonthFigures&, const std::string&)> set;
};

// Takes the leading digits and stops at the first other character: "12x" gives 12, "" and "-5"
// give 0.
int64_t ReadCount(const std::string& text) {
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n * 10 + (c - '0');
    // Stopping above 2^53 keeps the next n * 10 within int64_t; a longer number yields only its
    // leading digits.
    if (n > (int64_t{1} << 53)) break;
  }
  return n;
}

// The member pointer is captured by value, so both functions stay valid after this one returns.
Column Count(const char* name, int64_t MonthFigures::*field) {
  return {name, [field](const MonthFigures& f) { return std::to_string(f.*field); },
          [field](MonthFigures& f, const std::string& v) { f.*field = ReadCount(v); }};
}

Column Text(const char* name, std::string MonthFigures::*field) {
  return {name, [field](const MonthFigures& f) { return f.*field; },
          [field](MonthFigures& f, const std::string& v) { f.*field = v; }};
}

// `slot` indexes speedCalls without a check, so it must be below kShownSpeedClasses.
Column Speed(const char* name, int slot) {
  return {name, [slot](const MonthFigures& f) { return std::to_string(f.speedCalls[slot]); },
          [slot](MonthFigures& f, const std::string& v) { f.speedCalls[slot] = ReadCount(v); }};
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// Built on the first call and kept until the program ends, so pointers to its elements stay valid;
// ParseHistory relies on that. The order here is the order of the values in a written line.
const std::vector<Column>& Columns() {
  static const std::vector<Column> columns = {
      {"month", [](const MonthFigures& f) { return std::to_string(f.year) + "-" + TwoDigits(f.month); },
       [](MonthFigures& f, const std::string& v) { MonthOfLine(v, f.year, f.month); }},
      Count("calls", &MonthFigures::calls),
      Count("callers", &MonthFigures::callers),
      Count("new_users", &MonthFigures::newUsers),
      Text("hours", &MonthFigures::hours),
      Count("downloads", &MonthFigures::downloads),
      Count("uploads", &MonthFigures::uploads),
      Count("messages", &MonthFigures::messages),
      Count("doors", &MonthFigures::doors),
      Count("main_bulletins_read", &MonthFigures::mainBulletinsRead),
      Count("door_bulletins_read", &MonthFigures::doorBulletinsRead),
      {"busiest_hour",
       [](const MonthFigures& f) { return f.busiestHour < 0 ? std::string() : std::to_string(f.busiestHour); },
       [](MonthFigures& f, const std::string& v) {
         // Hour 0 is a real hour, so "no calls" needs a form of its own: the getter writes -1 as
         // an empty value, and here an empty value gives -1 while "0" gives 0.
         f.busiestHour = v.empty() || v[0] < '0' || v[0] > '9' ? -1 : static_cast<int>(ReadCount(v));
       }},
      Text("busiest_weekday", &MonthFigures::busiestWeekday),
      Speed("calls_local", 0),
      Speed("calls_300", 1),
      Speed("calls_1200", 2),
      Speed("calls_2400", 3),
      Speed("calls_4800", 4),
      Speed("calls_9600", 5),
      Speed("calls_12000", 6),
      Speed("calls_14400", 7),
      Speed("calls_16800", 8),
      Speed("calls_19200_up", 9),
      Text("top_caller", &MonthFigures::topCaller),
      Count("top_caller_calls", &MonthFigures::topCallerCalls),
      Text("top_hours_caller", &MonthFigures::topHoursCaller),
      Text("top_hours_caller_hours", &MonthFigures::topHoursCallerHours),
  };
  return columns;
}

// A value as the file holds it: plain ASCII (anything else becomes "?"),
// quoted when it holds a comma or a double quote.
std::string CsvValue(const std::string& value) {
  std::string ascii;
  bool quote = false;
  for (char c : value) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 32 || u > 126) c = '?';
    if (c == ',' || c == '"') quote = true;
    ascii += c;
    // The second quote of a pair. The flag is already set at this point, so doubled quotes always
    // stand inside a quoted value: A "B", C is written as "A ""B"", C".
    if (c == '"') ascii += '"';
  }
  return quote ? "\"" + ascii + "\"" : ascii;
}

// The values of a line: separated by commas, a value in double quotes
// running to its closing quote (a doubled quote inside it stands for one).
std::vector<std::string> CsvValues(std::string_view line) {
  // Starts with one empty value, so a line with n commas outside quotes gives n + 1 values and an
  // empty line gives one. A quote that is never closed runs to the end of the line without an
  // error.
  std::vector<std::string> values(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c != '"') {
        values.back() += c;
      } else if (i + 1 < line.size() && line[i + 1] == '"') {
        values.back() += '"';
        // Steps over the second quote of the pair, which would otherwise be taken for the closing
        // one.
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      values.emplace_back();
    } else {
      values.back() += c;
    }
  }
  return values;
}

// A caller's name as the callers bulletin shows it: without the blanks
// (and the bytes of a field never set) after it.
std::string CallerName(const UserRecord& r) {
  std::string name = FieldText(r.userName);
  // Unset bytes become blanks first, so that TrimBlanks can take them off together with the
  // padding.
  for (char& c : name) {
    if (c == '\0') c = ' ';
  }
  return TrimBlanks(name);
}

// Negative values and NaN fail the comparison and give 0; halves round up, so 2.5 gives 3.
int64_t Whole(float value) { return value > 0 ? static_cast<int64_t>(std::llround(value)) : 0; }

// The first of the largest counts above 0 of slots first to last; -1 when
// every one is 0.
template <size_t N>
int Busiest(const float (&counts)[N], int first, int last) {
  // The strict comparison keeps the earlier slot on a tie: counts 3, 7, 7 from slot 0 give 1.
  // `last` is included and must be below N.
  int best = -1;
  for (int i = first; i <= last; ++i) {
    if (counts[i] > 0 && (best < 0 || counts[i] > counts[best])) best = i;
  }
  return best;
}

// The caller with the largest `value` above 0; of equal values, the name
// first in the order of its characters. Nullptr when none has any.
template <typename Value>
const UserRecord* Top(const UserTable& users, Value value) {
  // Callers stand in slots 1 to userCount. The result points into the table, so it holds only
  // while the table is left as it is.
  const UserRecord* top = nullptr;
  for (int i = 1; i <= users.userCount(); ++i) {
    const UserRecord& r = users.slots[static_cast<size_t>(i)];
    // Written as a negation so that a NaN is skipped as well as 0 and negative values.
    if (!(value(r) > 0)) continue;
    if (!top || value(r) > value(*top) || (value(r) == value(*top) && CallerName(r) < CallerName(*top))) {
      top = &r;
    }
  }
  return top;
}

std::string TrimmedHours(float minutes) { return TrimBlanks(HoursText(minutes)); }

}  // namespace

MonthFigures FiguresOfMonth(const MonthlyState& state, const UserTable& users, int year, int month,
                            int century) {
  const EventCounts& ec = state.EventCounters;
  MonthFigures f;
  f.year = year;
  f.month = month;
  f.calls = Whole(ec[Event::Calls]);
  f.callers = users.userCount();
  f.newUsers = Whole(ec[Event::NewUsers]);
  f.downloads = Whole(ec[Event::FilesDownloaded]);
  // The two counters are added before rounding, whereas the three kinds of messages below are
  // rounded one by one.
  f.uploads = Whole(ec[Event::FilesUploaded] + ec[Event::SysopUploads]);
  f.messages = Whole(ec[Event::PublicMessages]) + Whole(ec[Event::PrivateMessages]) +
               Whole(ec[Event::CommentsToSysop]);
  f.doors = Whole(ec[Event::DoorsEntered]);
  f.mainBulletinsRead = Whole(ec[Event::MainBulletinsRead]);
  f.doorBulletinsRead = Whole(ec[Event::DoorBulletinsRead]);

  // Minutes are whole numbers: their sum in double precision is exact in
  // any order.
  double minutes = 0;
  for (int i = 1; i <= users.userCount(); ++i) minutes += users.slots[static_cast<size_t>(i)].minutesOnline;
  f.hours = TrimmedHours(static_cast<float>(minutes));

  f.busiestHour = Busiest(state.HourlyCalls, 0, 23);
  // Slots here run from 1 to 7, so a result above 0 means that a weekday was found; otherwise
  // busiestWeekday stays empty.
  const int slot = Busiest(state.WeekdayCalls, 1, 7);
  if (slot > 0) {
    // Slot 1 stands for the weekday that FirstWeekdayOfMonth returns, not for a fixed day. If that
    // is 3, slot 6 gives (5 + 3) % 7 = 1.
    const int weekday = (slot - 1 + FirstWeekdayOfMonth(state.PeriodStartDate, century)) % 7;
    f.busiestWeekday = TrimBlanks(DayLabel(weekday));
  }
  for (int k = 0; k < kShownSpeedClasses; ++k) f.speedCalls[k] = Whole(state.BaudCalls[k]);

  // With no caller above 0 the fields keep their defaults: an empty name and 0 here, an empty name
  // and "0.0" for the hours below.
  if (const UserRecord* top = Top(users, [](const UserRecord& r) { return static_cast<int>(r.calls); })) {
    f.topCaller = CallerName(*top);
    f.topCallerCalls = top->calls;
  }
  if (const UserRecord* top = Top(users, [](const UserRecord& r) { return r.minutesOnline; })) {
    f.topHoursCaller = CallerName(*top);
    f.topHoursCallerHours = TrimmedHours(top->minutesOnline);
  }
  return f;
}

std::string HistoryHeader() {
  std::string line;
  for (const Column& c : Columns()) line += (line.empty() ? "" : ",") + std::string(c.name);
  return line;
}

std::string HistoryLine(const MonthFigures& figures) {
  std::string line;
  for (const Column& c : Columns()) {
    // The comma depends on the column's place, not on the text so far, so empty values keep their
    // places.
    if (&c != &Columns().front()) line += ',';
    line += CsvValue(c.get(figures));
  }
  return line;
}

// `year` and `month` are set only when true is returned. It takes a whole line or just the first
// value, which is how the month column's setter calls it: "1993-06,120" and "1993-06" both give
// 1993 and 6, while "1993-6" and "1993-06x" are refused.
bool MonthOfLine(std::string_view line, int& year, int& month) {
  // YYYY-MM, then the end of the value.
  if (line.size() < 7 || line[4] != '-' || (line.size() > 7 && line[7] != ',')) return false;
  for (size_t i : {0, 1, 2, 3, 5, 6}) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  const int m = (line[5] - '0') * 10 + (line[6] - '0');
  if (m < 1 || m > 12) return false;
  year = (line[0] - '0') * 1000 + (line[1] - '0') * 100 + (line[2] - '0') * 10 + (line[3] - '0');
  month = m;
  return true;
}

std::vector<std::string> ReadHistoryLines(FileSystem& fs) {
  if (!fs.Exists(kHistoryFile)) return {};
  return ReadAllLines(fs, kHistoryFile);
}

std::vector<MonthFigures> ParseHistory(const std::vector<std::string>& lines) {
  const std::vector<Column>& columns = Columns();
  // The columns by their place in the lines: the line of names tells it;
  // without one, the places are the ones this program writes.
  std::vector<const Column*> places;
  for (const Column& c : columns) places.push_back(&c);
  std::vector<MonthFigures> months;
  for (const std::string& line : lines) {
    // These only tell whether the line is a month's; the figures get their own year and month from
    // the month column's setter.
    int year = 0, month = 0;
    if (!MonthOfLine(line, year, month)) {
      if (!StartsWith(line, "month,")) continue;
      // A line of names holds for the lines after it, until another one replaces it.
      places.clear();
      for (const std::string& name : CsvValues(line)) {
        // An unknown name keeps its place as a null pointer, so the columns after it still line
        // up. With names "month,x,calls", the line "1993-06,9,120" drops the 9 and sets calls to
        // 120.
        const Column* found = nullptr;
        for (const Column& c : columns) {
          if (name == c.name) found = &c;
        }
        places.push_back(found);
      }
      continue;
    }
    MonthFigures f;
    const std::vector<std::string> values = CsvValues(line);
    // Values beyond the known places are ignored, and a line that is too short leaves the
    // remaining figures at their defaults.
    for (size_t i = 0; i < values.size() && i < places.size(); ++i) {
      if (places[i]) places[i]->set(f, values[i]);
    }
    months.push_back(f);
  }
  return months;
}

std::vector<MonthFigures> ReadHistory(FileSystem& fs) { return ParseHistory(ReadHistoryLines(fs)); }

// Takes no look at the months already in the file: a second call for the same month adds a second
// line.
void AppendMonthHistory(FileSystem& fs, const MonthFigures& figures) {
  std::string bytes;
  // A missing file counts as size 0, so it gets the line of names just as an empty one does.
  const uint64_t size = fs.FileSize(kHistoryFile).value_or(0);
  if (size == 0) {
    bytes = HistoryHeader() + "\r\n";
  } else {
    // A file whose last line was saved without its line end (by an
    // editor) gets one first, so that the month starts a line of its own.
    auto file = fs.OpenRead(kHistoryFile);
    std::string last(1, '\0');
    std::string piece(1 << 16, '\0');
    // Reads through to the end in pieces of 64 KB, keeping only the last byte of each, so what
    // remains is the last byte of the file.
    for (size_t n; (n = file->Read(piece.data(), piece.size())) > 0;) last[0] = piece[n - 1];
    if (last[0] != '\n') bytes = "\r\n";
  }
  bytes += HistoryLine(figures) + "\r\n";
  auto out = fs.OpenWrite(kHistoryFile, WriteMode::Append);
  out->Write(bytes);
  out->Close();
}

void WriteHistoryLines(FileSystem& fs, const std::vector<std::string>& lines) {
  ReplaceFileWhole(fs, kHistoryFile, JoinDosLines(lines));
}

// Decimals after the first are cut, not rounded: "123.4" gives 1234, ".5" gives 5, "7" gives 70
// and "1.29" gives 12. A minus sign is not read, so a negative text from TenthsText comes back as
// 0.
int64_t HoursTenths(std::string_view hours) {
  const std::string text = TrimBlanks(hours);
  int64_t whole = 0;
  size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) whole = whole * 10 + (text[i] - '0');
  int64_t tenth = 0;
  if (i + 1 < text.size() && text[i] == '.' && text[i + 1] >= '0' && text[i + 1] <= '9') tenth = text[i + 1] - '0';
  return whole * 10 + tenth;
}

// Leaves out the zero before the point except for 0 itself: 1234 gives "123.4", 5 gives ".5", 0
// gives "0.0" and -5 gives "-.5".
std::string TenthsText(int64_t tenths) {
  if (tenths < 0) return "-" + TenthsText(-tenths);
  const std::string whole = tenths >= 10 || tenths == 0 ? std::to_string(tenths / 10) : "";
  return whole + "." + std::to_string(tenths % 10);
}

}  // namespace kalo
