#include "bulletins/download_bulletins.h"

#include <string>

#include "text/calendar.h"
#include "text/coding.h"
#include "text/number_text.h"

namespace kalo {

namespace {

const DownloadEntry kEmptyEntry{};

// A count right-aligned in 4 characters (5 from 1000 on): a blank below
// 100, another below 10, then the number text.
std::string CountCell(int16_t count) {
  std::string cell;
  if (count < 100) cell += ' ';
  if (count < 10) cell += ' ';
  return cell + NumberText(count);
}

// The title of both download bulletins: T centred on column 40 by blanks
// in front only, blue in the colour pass, the screen cleared first. A T
// too long for the blanks (a long BBSNAME) starts at column 1, cut to 79.
void WriteDownloadTitle(BulletinWriter& w, std::string title) {
  const AnsiSequences& ansi = Ansi();
  long long blanks = 40 - static_cast<long long>(title.size() / 2);
  if (blanks < 0) {
    blanks = 0;
    title.resize(79);
  }
  if (w.ColorPass()) title = ansi.whiteOnBlue + title + ansi.reset;
  std::string line = std::string(static_cast<size_t>(blanks), ' ') + title;
  if (w.ColorPass()) line = ansi.clear + line;
  w.Line(line);
}

// A rule line, framed by `bar` in the colour pass.
void WriteRule(BulletinWriter& w, char c, const std::string& bar) {
  std::string line = RuleLine(c);
  if (w.ColorPass()) line = bar + line + Ansi().reset;
  w.Line(line);
}

// One cell of a file list: its own random colour, the leading blanks, the
// file name (12 blanks when `showName` is false) and the count cell.
std::string FileCell(BulletinWriter& w, int leadingBlanks, const DownloadEntry& entry, bool showName) {
  std::string cell = w.DrawColor();
  cell += std::string(static_cast<size_t>(leadingBlanks), ' ');
  cell += showName ? FieldText(entry.fileName) : std::string(12, ' ');
  cell += CountCell(entry.timesDownloaded);
  return cell;
}

// The month before last, last month and this month.
void WriteMonthHeader(BulletinWriter& w, int m0) {
  int m1 = m0 - 1;
  if (m1 < 1) m1 = 12;
  int m2 = m1 - 1;
  if (m2 < 1) m2 = 12;
  std::string line = MonthName(m2) + "    ###" + std::string(15, ' ') + MonthName(m1) + "    ###" +
                     std::string(16, ' ') + MonthName(m0) + "    ###";
  if (line.size() < 79) line.resize(79, ' ');
  if (w.ColorPass()) line = Ansi().whiteOnRed + line + Ansi().reset;
  w.Line(line);
}

}  // namespace

void WriteMostPopularFiles(BulletinServices& services, const Settings& settings, const MonthTops& tops,
                           int thisMonth) {
  PassOptions options;
  options.announce = true;
  BulletinWriter(services, settings.bulletins[kDownloadMonthBull]).Write(options, [&](BulletinWriter& w) {
    WriteDownloadTitle(w, " The Most Popular Files On " + settings.bbsName + " ");
    WriteMonthHeader(w, thisMonth);
    WriteRule(w, static_cast<char>(240), Ansi().whiteOnBlue);
    for (int r = 1; r <= 20; ++r) {
      const DownloadEntry& before = tops.monthBeforeLast[r];
      const DownloadEntry& last = tops.lastMonth[r];
      const DownloadEntry& now = tops.thisMonth[r];
      std::string line = FileCell(w, 0, before, before.fileName[0] != '\0');
      line += FileCell(w, 15, last, last.fileName[0] != '\0');
      line += FileCell(w, 16, now, now.fileName[0] != '\0');
      w.Line(line);
    }
  });
}

void WriteTopDownloads(BulletinServices& services, const Settings& settings, const std::vector<DownloadEntry>& top) {
  services.console.PrintLine();
  services.console.PrintLine("Making TOP Downloaded Files Bulletin");

  PassOptions options;
  options.announce = false;
  BulletinWriter(services, settings.bulletins[kDownload1000Bull]).Write(options, [&](BulletinWriter& w) {
    const int n = static_cast<int>(top.size());
    // Slot r of the list, from 1; an empty entry where it has none.
    auto slot = [&top](int r) -> const DownloadEntry& {
      return r >= 1 && static_cast<size_t>(r) <= top.size() ? top[static_cast<size_t>(r - 1)] : kEmptyEntry;
    };
    WriteDownloadTitle(w, " The Top" + NumberText(static_cast<float>(n)) + " Downloaded files On " +
                              settings.bbsName + " ");
    WriteRule(w, '#', Ansi().whiteOnRed);
    WriteRule(w, static_cast<char>(240), Ansi().whiteOnBlue);
    // The list runs down three columns of c rows each; the one or two
    // entries past 3 c (a list not a multiple of three long) make one more
    // row of their own, so that every entry is shown.
    const int c = n / 3;
    const int blanks[3] = {0, 15, 16};
    for (int r = 1; r <= c; ++r) {
      std::string line;
      const int slots[3] = {r, c + r, 2 * c + r};
      for (int k = 0; k < 3; ++k) {
        const DownloadEntry& e = slot(slots[k]);
        line += FileCell(w, blanks[k], e, e.timesDownloaded > 0);
      }
      w.Line(line);
    }
    if (n % 3 > 0) {
      std::string line;
      for (int k = 0; k < n % 3; ++k) {
        const DownloadEntry& e = slot(3 * c + 1 + k);
        line += FileCell(w, blanks[k], e, e.timesDownloaded > 0);
      }
      w.Line(line);
    }
  });
}

}  // namespace kalo
