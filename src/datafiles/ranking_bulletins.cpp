#include "datafiles/ranking_bulletins.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "bulletins/writer.h"
#include "datafiles/hours_text.h"
#include "datafiles/user_record.h"
#include "driver/run.h"
#include "platform/basic_text.h"
#include "platform/coding.h"
#include "platform/number_text.h"

namespace kalo {

namespace {

const char kNameFill = static_cast<char>(249);

// The month of the bulletins: the third and fourth digits of the period's
// start date.
std::string BulletinMonth(const Run& run) {
  std::string digits = DateDigits(run.state.PeriodStartDate);
  return MonthName(static_cast<int>(TextToNumber(Mid(digits, 3, 2))));
}

// The centred title of a ranking bulletin; in the colour pass on a red
// bar, after a random colour, the screen cleared first.
void WriteRankingTitle(Run& run, const std::string& words) {
  std::string line = CenterTitle(BulletinMonth(run) + words + run.settings.BBSNAME);
  if (run.writer.ColorPass == 1) {
    const AnsiSequences& ansi = Ansi(run);
    line = ansi.AnsiWhiteOnRed + line + ansi.AnsiReset;
    line = ansi.AnsiClear + RandomColor(run) + line;
  }
  run.writer.BulletinLine = line;
  WriteBulletinLine(run);
}

// Writes `text` with a random colour in front of it.
void WriteColoredLine(Run& run, const std::string& text) {
  std::string& line = run.writer.BulletinLine;
  line = DrawColor(run);
  line += text;
  WriteBulletinLine(run);
}

// The bar scale: the smallest whole k from 1 on for which no value above
// 0 gives a bar longer than 40 characters (floor(v / k) <= 40).
double BarScale(const std::vector<double>& values) {
  double top = 0;
  for (double v : values) {
    if (v > top) top = v;
  }
  if (!(top > 40)) return 1;
  if (!std::isfinite(top)) return 1;
  double k = std::floor(top / 41);
  if (k < 1) k = 1;
  // Past 2^53 a step of 1 no longer changes k (a damaged KALOUSER.LOG can
  // hold such a minutesOnline); k is then as near as it gets.
  while (std::floor(top / k) > 40 && k + 1 != k) k += 1;
  while (k > 1 && k - 1 != k && std::floor(top / (k - 1)) <= 40) k -= 1;
  return k;
}

// A bar of floor(v / scale) characters of BarChar; none for v not above 0.
std::string Bar(const Run& run, double value, double scale) {
  if (!(value > 0)) return {};
  double n = std::floor(value / scale);
  if (!(n > 0)) return {};
  if (n > 40) n = 40;
  std::string bar;
  for (int i = 0; i < static_cast<int>(n); ++i) bar += run.writer.BarChar;
  return bar;
}

// A ranked row: the whole 30-character name, a blank, the bar, then the
// value in parentheses.
std::string RankedRow(const Run& run, const char (&name)[30], double value, double scale,
                      const std::string& valueText) {
  return FieldText(name) + " " + Bar(run, value, scale) + " (" + TrimBlanks(valueText) + ")";
}

PassFrame RankingFrame(Run& run, BulletinId bulletin, bool bars) {
  PassFrame frame;
  frame.bulletin = bulletin;
  frame.bars = bars;
  frame.announce = true;
  frame.atPassStart = [&run] { run.console.PrintLine(); };
  return frame;
}

}  // namespace

void WriteCallersBulletin(Run& run) {
  // The rows of the first pass written are kept for the second, which
  // puts only its colours in front of them.
  std::string rows;
  std::vector<size_t> rowEnds;
  WriteBulletinPair(run, RankingFrame(run, kAllCallerBull, false), [&run, &rows, &rowEnds] {
    WriteRankingTitle(run, "Callers On ");
    WriteColoredLine(run, std::string(30, ' ') + "      Total  File  File  Msgs  Door  Bulletins");
    WriteColoredLine(run, PadRight("Username", 30) + "Calls Hours  Upld  Dnld  Left  Used  Main  Door");
    const UserTables& users = run.users;
    // The row is put together in place, then written after its colour.
    // Each numeric cell is its text with blanks in front up to 5
    // characters, then one blank; calls have one more blank in front, which
    // is the same as a blank and the text padded to 4.
    constexpr size_t kNameWidth = sizeof(UserRecord::userName);
    constexpr size_t kCellWidth = 5;
    const int last = std::min(users.userCount, static_cast<int>(users.table.size()) - 1);
    if (!rowEnds.empty()) {
      size_t start = 0;
      for (size_t end : rowEnds) {
        std::string& line = run.writer.BulletinLine;
        line = DrawColor(run);
        line.append(rows, start, end - start);
        WriteBulletinLine(run);
        start = end;
      }
      return;
    }
    char row[kNameWidth + 8 * (kHoursTextRoom + 1)];
    for (int slot = 1; slot <= last; ++slot) {
      const UserRecord& u = users.table[static_cast<size_t>(slot)];
      std::string_view name(u.userName, kNameWidth);
      while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
      char* p = std::copy(name.begin(), name.end(), row);
      p = std::fill_n(p, kNameWidth - name.size(), kNameFill);
      *p++ = ' ';
      p = WriteNumberText(u.calls, p, kCellWidth - 1);
      *p++ = ' ';
      p = WriteHoursText(u.minutesOnline, p, kCellWidth);
      *p++ = ' ';
      for (int16_t count : {u.filesUploaded, u.filesDownloaded, u.messagesLeft, u.doorsEntered,
                            u.mainBulletinsRead, u.doorBulletinsRead}) {
        p = WriteNumberText(count, p, kCellWidth);
        *p++ = ' ';
      }
      const std::string_view text(row, static_cast<size_t>(p - row));
      std::string& line = run.writer.BulletinLine;
      line = DrawColor(run);
      line.append(text);
      WriteBulletinLine(run);
      rows.append(text);
      rowEnds.push_back(rows.size());
    }
  });
}

void WriteTopUsers(Run& run) {
  const int mode = run.users.sortMode;
  if (mode != 2 && mode != 5) return;
  const bool byHours = mode == 2;
  auto valueOf = [byHours](const UserRecord& u) {
    return byHours ? static_cast<double>(u.minutesOnline) : static_cast<double>(u.doorsEntered);
  };
  WriteBulletinPair(run, RankingFrame(run, byHours ? kTopHourUserBull : kTopDoorUserBull, true),
                    [&run, byHours, valueOf] {
    WriteRankingTitle(run, byHours ? "Top Users By Hour On " : "Top Door Users On ");
    const UserTables& users = run.users;
    int last = users.userCount < 20 ? users.userCount : 20;
    if (static_cast<size_t>(last) >= users.table.size()) last = static_cast<int>(users.table.size()) - 1;
    std::vector<double> values;
    for (int slot = 1; slot <= last; ++slot) values.push_back(valueOf(users.table[static_cast<size_t>(slot)]));
    double scale = BarScale(values);
    for (int slot = 1; slot <= last; ++slot) {
      const UserRecord& u = users.table[static_cast<size_t>(slot)];
      double value = valueOf(u);
      if (!(value > 0)) continue;
      std::string text = byHours ? HoursText(u.minutesOnline) : NumberText(u.doorsEntered);
      WriteColoredLine(run, RankedRow(run, u.userName, value, scale, text));
    }
  });
}

void WriteUpDownBulletin(Run& run) {
  WriteBulletinPair(run, RankingFrame(run, kUpDownBull, true), [&run] {
    const AnsiSequences& ansi = Ansi(run);
    WriteRankingTitle(run, "Top Uploaders On ");
    const UserTables& users = run.users;
    int m = users.userCount < 10 ? users.userCount : 10;
    std::vector<double> values;
    for (int k = 1; k <= m; ++k) {
      values.push_back(users.top[k].count);
      values.push_back(users.top[10 + k].count);
    }
    double scale = BarScale(values);
    auto writeRows = [&](int first) {
      for (int k = 1; k <= m; ++k) {
        const TopUserEntry& e = users.top[first + k - 1];
        WriteColoredLine(run, RankedRow(run, e.userName, e.count, scale, NumberText(e.count)));
      }
    };
    writeRows(1);
    run.writer.BulletinLine.clear();
    WriteBulletinLine(run);
    std::string second = CenterTitle(BulletinMonth(run) + "Top Downloaders On " + run.settings.BBSNAME);
    if (run.writer.ColorPass == 1) second = RandomColor(run) + ansi.AnsiWhiteOnBlue + second + ansi.AnsiReset;
    run.writer.BulletinLine = second;
    WriteBulletinLine(run);
    writeRows(11);
  });
}

}  // namespace kalo
