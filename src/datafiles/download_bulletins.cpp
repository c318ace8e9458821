#include "datafiles/download_bulletins.h"

#include <string>

#include "bulletins/writer.h"
#include "datafiles/download_entry.h"
#include "driver/run.h"
#include "platform/coding.h"
#include "platform/number_text.h"
#include "platform/record_file.h"

namespace kalo {

namespace {

const DownloadEntry kEmptyEntry{};

// Slot `slot` of the download table; an empty entry where the table has no
// such slot.
const DownloadEntry& TableSlot(const Run& run, int slot) {
  const auto& table = run.downloads.table;
  if (slot < 0 || static_cast<size_t>(slot) >= table.size()) return kEmptyEntry;
  return table[static_cast<size_t>(slot)];
}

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
void WriteDownloadTitle(Run& run, std::string title) {
  const AnsiSequences& ansi = Ansi(run);
  long long blanks = 40 - static_cast<long long>(title.size() / 2);
  if (blanks < 0) {
    blanks = 0;
    title.resize(79);
  }
  if (run.writer.ColorPass == 1) title = ansi.AnsiWhiteOnBlue + title + ansi.AnsiReset;
  std::string line = std::string(static_cast<size_t>(blanks), ' ') + title;
  if (run.writer.ColorPass == 1) line = ansi.AnsiClear + line;
  run.writer.BulletinLine = line;
  WriteBulletinLine(run);
}

// A rule line, framed by `bar` in the colour pass.
void WriteRule(Run& run, char c, const std::string& bar) {
  std::string line = RuleLine(c);
  if (run.writer.ColorPass == 1) line = bar + line + Ansi(run).AnsiReset;
  run.writer.BulletinLine = line;
  WriteBulletinLine(run);
}

// One cell of a file list: its own random colour, the leading blanks, the
// file name (12 blanks when `showName` is false) and the count cell.
std::string FileCell(Run& run, int leadingBlanks, const DownloadEntry& entry, bool showName) {
  std::string cell = RandomColor(run);
  cell += std::string(static_cast<size_t>(leadingBlanks), ' ');
  cell += showName ? FieldText(entry.fileName) : std::string(12, ' ');
  cell += CountCell(entry.timesDownloaded);
  return cell;
}

// The month before last, last month and this month, by the system date.
void WriteMonthHeader(Run& run) {
  int m0 = TodayMonth(run);
  int m1 = m0 - 1;
  if (m1 < 1) m1 = 12;
  int m2 = m1 - 1;
  if (m2 < 1) m2 = 12;
  std::string line = MonthName(m2) + "    ###" + std::string(15, ' ') + MonthName(m1) + "    ###" +
                     std::string(16, ' ') + MonthName(m0) + "    ###";
  if (line.size() < 79) line.resize(79, ' ');
  if (run.writer.ColorPass == 1) line = Ansi(run).AnsiWhiteOnRed + line + Ansi(run).AnsiReset;
  run.writer.BulletinLine = line;
  WriteBulletinLine(run);
}

}  // namespace

void WriteMostPopularFiles(Run& run) {
  PassFrame frame;
  frame.bulletin = kDownloadMonthBull;
  frame.announce = true;
  WriteBulletinPair(run, frame, [&run] {
    const AnsiSequences& ansi = Ansi(run);
    WriteDownloadTitle(run, " The Most Popular Files On " + run.settings.BBSNAME + " ");
    WriteMonthHeader(run);
    WriteRule(run, static_cast<char>(240), ansi.AnsiWhiteOnBlue);
    for (int r = 1; r <= 20; ++r) {
      const DownloadEntry& before = run.downloads.monthBeforeLastTop[r];
      const DownloadEntry& last = run.downloads.lastMonthTop[r];
      const DownloadEntry& now = TableSlot(run, r);
      std::string line = FileCell(run, 0, before, before.fileName[0] != '\0');
      line += FileCell(run, 15, last, last.fileName[0] != '\0');
      line += FileCell(run, 16, now, now.fileName[0] != '\0');
      run.writer.BulletinLine = line;
      WriteBulletinLine(run);
    }
  });
}

void WriteTopDownloads(Run& run) {
  run.console.PrintLine();
  run.console.PrintLine("Making TOP Downloaded Files Bulletin");

  // The top list is at most 1000 entries, as many as the table holds; a
  // longer file (not written by this program) is read up to its 1000th
  // record.
  auto& table = run.downloads.table;
  if (table.size() < static_cast<size_t>(kTableCapacity) + 1) {
    table.resize(static_cast<size_t>(kTableCapacity) + 1, DownloadEntry{});
  }
  {
    RecordFile file(run.fs, "KALODN1K.LOG", kDownloadEntrySize);
    uint64_t records = file.Count();
    int n = records > static_cast<uint64_t>(kTableCapacity) ? kTableCapacity : static_cast<int>(records);
    for (int slot = 1; slot <= n; ++slot) {
      std::string bytes = file.Read(static_cast<uint64_t>(slot));
      table[static_cast<size_t>(slot)] = DecodeDownloadEntry(bytes.data());
    }
    file.Close();
    run.downloads.downloadCount = n;
  }

  PassFrame frame;
  frame.bulletin = kDownload1000Bull;
  frame.announce = false;
  WriteBulletinPair(run, frame, [&run] {
    const AnsiSequences& ansi = Ansi(run);
    int n = run.downloads.downloadCount;
    WriteDownloadTitle(run, " The Top" + NumberText(static_cast<float>(n)) + " Downloaded files On " +
                                run.settings.BBSNAME + " ");
    WriteRule(run, '#', ansi.AnsiWhiteOnRed);
    WriteRule(run, static_cast<char>(240), ansi.AnsiWhiteOnBlue);
    int c = n / 3;
    for (int r = 1; r <= c; ++r) {
      std::string line;
      const int slots[3] = {r, c + r, 2 * c + r};
      const int blanks[3] = {0, 15, 16};
      for (int k = 0; k < 3; ++k) {
        const DownloadEntry& e = TableSlot(run, slots[k]);
        line += FileCell(run, blanks[k], e, e.timesDownloaded > 0);
      }
      run.writer.BulletinLine = line;
      WriteBulletinLine(run);
    }
  });
}

}  // namespace kalo
