#include "bulletins/ranking_bulletins.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "text/basic_text.h"
#include "text/calendar.h"
#include "text/coding.h"
#include "text/hours_text.h"
#include "text/number_text.h"

namespace kalo {

namespace {

const char kNameFill = static_cast<char>(249);

// The month of the bulletins: the third and fourth digits of the period's
// start date.
std::string BulletinMonth(const MonthlyState& state) {
  const std::string digits = DateDigits(state.PeriodStartDate);
  return MonthName(static_cast<int>(TextToNumber(Mid(digits, 3, 2))));
}

// The centred title of a ranking bulletin; in the colour pass on a red
// bar, after a random colour, the screen cleared first.
void WriteRankingTitle(BulletinWriter& w, const std::string& title) {
  std::string line = CenterTitle(title);
  if (w.ColorPass()) {
    const AnsiSequences& ansi = Ansi();
    line = ansi.whiteOnRed + line + ansi.reset;
    line = ansi.clear + w.DrawColor() + line;
  }
  w.Line(line);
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

// A bar of floor(v / scale) characters of the pass's bar character; none
// for v not above 0.
std::string Bar(const BulletinWriter& w, double value, double scale) {
  if (!(value > 0)) return {};
  double n = std::floor(value / scale);
  if (!(n > 0)) return {};
  if (n > 40) n = 40;
  std::string bar;
  for (int i = 0; i < static_cast<int>(n); ++i) bar += w.BarChar();
  return bar;
}

// A ranked row: the whole 30-character name, a blank, the bar, then the
// value in parentheses.
std::string RankedRow(const BulletinWriter& w, const char (&name)[30], double value, double scale,
                      const std::string& valueText) {
  return FieldText(name) + " " + Bar(w, value, scale) + " (" + TrimBlanks(valueText) + ")";
}

PassOptions RankingOptions(Console& console, bool bars) {
  PassOptions options;
  options.bars = bars;
  options.announce = true;
  options.atPassStart = [&console] { console.PrintLine(); };
  return options;
}

// A row of the callers bulletin, written at `out`: the name filled to 30
// characters, then each count right-aligned in 5 characters and a blank;
// calls have one more blank in front, which is the same as a blank and the
// text padded to 4. Returns the row's end; `out` has kCallerRowRoom
// characters of room, and what lies in it past the end may be overwritten.
constexpr size_t kNameWidth = sizeof(UserRecord::userName);
constexpr size_t kCallerRowRoom = 2 * kNameWidth + 8 * (kHoursTextRoom + 1);

char* WriteCallerRow(const UserRecord& u, char* out) {
  constexpr size_t kCellWidth = 5;
  size_t length = kNameWidth;
  while (length > 0 && u.userName[length - 1] == ' ') --length;
  // The whole field, then the fill over its blanks and past it, at sizes
  // known when the program is compiled; the cells overwrite what lies
  // past the 30 characters.
  std::memcpy(out, u.userName, kNameWidth);
  std::memset(out + length, kNameFill, kNameWidth);
  char* p = out + kNameWidth;
  *p++ = ' ';
  p = WriteNumberText(u.calls, p, kCellWidth - 1);
  *p++ = ' ';
  p = WriteHoursText(u.minutesOnline, p, kCellWidth);
  *p++ = ' ';
  for (int16_t count : {u.filesUploaded, u.filesDownloaded, u.messagesLeft, u.doorsEntered, u.mainBulletinsRead,
                        u.doorBulletinsRead}) {
    p = WriteNumberText(count, p, kCellWidth);
    *p++ = ' ';
  }
  return p;
}

}  // namespace

void WriteCallersBulletin(BulletinServices& services, const Settings& settings, const UserTable& users,
                          const MonthlyState& state) {
  BulletinWriter(services, settings.bulletins[kAllCallerBull])
      .Write(RankingOptions(services.console, false), [&](BulletinWriter& w) {
        WriteRankingTitle(w, BulletinMonth(state) + "Callers On " + settings.bbsName);
        w.Line(w.DrawColor() + std::string(30, ' ') + "      Total  File  File  Msgs  Door  Bulletins");
        w.Line(w.DrawColor() + PadRight("Username", 30) + "Calls Hours  Upld  Dnld  Left  Used  Main  Door");
        // Each row is made in one buffer, with its colour in front.
        char row[BulletinWriter::kColorRoom + kCallerRowRoom];
        for (int slot = 1; slot <= users.userCount(); ++slot) {
          const std::string& color = w.DrawColor();
          std::memcpy(row, color.data(), color.size());
          char* end = WriteCallerRow(users.slots[static_cast<size_t>(slot)], row + color.size());
          w.Line(std::string_view(row, static_cast<size_t>(end - row)));
        }
      });
}

void WriteTopUsers(BulletinServices& services, const Settings& settings, const UserTable& users,
                   UserRanking ranking, const MonthlyState& state) {
  if (ranking != UserRanking::Hours && ranking != UserRanking::DoorUses) return;
  const bool byHours = ranking == UserRanking::Hours;
  auto valueOf = [byHours](const UserRecord& u) {
    return byHours ? static_cast<double>(u.minutesOnline) : static_cast<double>(u.doorsEntered);
  };
  BulletinWriter(services, settings.bulletins[byHours ? kTopHourUserBull : kTopDoorUserBull])
      .Write(RankingOptions(services.console, true), [&](BulletinWriter& w) {
        WriteRankingTitle(w, BulletinMonth(state) + (byHours ? "Top Users By Hour On " : "Top Door Users On ") +
                                 settings.bbsName);
        const int last = std::min(users.userCount(), 20);
        std::vector<double> values;
        for (int slot = 1; slot <= last; ++slot) values.push_back(valueOf(users.slots[static_cast<size_t>(slot)]));
        const double scale = BarScale(values);
        for (int slot = 1; slot <= last; ++slot) {
          const UserRecord& u = users.slots[static_cast<size_t>(slot)];
          const double value = valueOf(u);
          if (!(value > 0)) continue;
          const std::string text = byHours ? HoursText(u.minutesOnline) : NumberText(u.doorsEntered);
          const std::string color = w.DrawColor();
          w.Line(color + RankedRow(w, u.userName, value, scale, text));
        }
      });
}

void WriteUpDownBulletin(BulletinServices& services, const Settings& settings, const TopUsers& top, int userCount,
                         const MonthlyState& state) {
  BulletinWriter(services, settings.bulletins[kUpDownBull])
      .Write(RankingOptions(services.console, true), [&](BulletinWriter& w) {
        const AnsiSequences& ansi = Ansi();
        WriteRankingTitle(w, BulletinMonth(state) + "Top Uploaders On " + settings.bbsName);
        const int m = std::min(userCount, 10);
        std::vector<double> values;
        for (int k = 0; k < m; ++k) {
          values.push_back(top.uploaders[k].count);
          values.push_back(top.downloaders[k].count);
        }
        const double scale = BarScale(values);
        auto writeRows = [&](const TopUserEntry (&entries)[10]) {
          for (int k = 0; k < m; ++k) {
            const TopUserEntry& e = entries[k];
            const std::string color = w.DrawColor();
            w.Line(color + RankedRow(w, e.userName, e.count, scale, NumberText(e.count)));
          }
        };
        writeRows(top.uploaders);
        w.Line("");
        std::string second = CenterTitle(BulletinMonth(state) + "Top Downloaders On " + settings.bbsName);
        if (w.ColorPass()) second = w.DrawColor() + ansi.whiteOnBlue + second + ansi.reset;
        w.Line(second);
        writeRows(top.downloaders);
      });
}

}  // namespace kalo
