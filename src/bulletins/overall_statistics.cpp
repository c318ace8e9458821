// The overall statistics bulletin: the month's callers and new users, the
// shares of ANSI and plain callers as bars, and the table of event counts.

#include <string>

#include "bulletins/common_lines.h"
#include "bulletins/statistics_bulletins.h"
#include "bulletins/writer.h"
#include "driver/run.h"
#include "platform/number_text.h"

namespace kalo {

namespace {

// One column of the event table: its label with the count right-aligned,
// or blanks when the column is empty; columns 1 and 2 are padded to 25
// before their colour is put in front, so both files line up alike.
std::string Column(Run& run, const std::string& label, float count, bool hasCount, bool pad) {
  std::string text = label;
  if (hasCount) AppendCount4(text, count);
  if (pad) PadColumn25(text);
  run.writer.ColumnText = text;
  PrefixRandomColor(run);
  return run.writer.ColumnText;
}

std::string Blanks(size_t n) { return std::string(n, ' '); }

}  // namespace

void WriteOverallStatistics(Run& run) {
  const float* ec = run.state.EventCounters;
  PassFrame frame;
  frame.bulletin = kStatsBull;
  frame.bars = true;
  frame.announce = false;
  frame.noneTest = false;
  // No call counted: nothing to show, and no share to divide by zero.
  frame.proceed = [&] { return ec[1] >= 1; };

  WriteBulletinPair(run, frame, [&] {
    BulletinWriter& w = run.writer;
    const AnsiSequences& a = Ansi(run);
    const bool color = w.ColorPass == 1;

    // 1. Title.
    w.BulletinLine = CenterTitle("Overall Statistics For " + run.settings.BBSNAME);
    if (color) w.BulletinLine = a.AnsiClear + a.AnsiWhiteOnRed + w.BulletinLine + a.AnsiReset;
    WriteBulletinLine(run);

    // 2. Period.
    w.BulletinLine = PeriodLine(ec[3], ec[3] > 0);
    if (color) w.BulletinLine = a.AnsiWhiteOnBlue + w.BulletinLine + a.AnsiReset;
    WriteBulletinLine(run);

    // 3. Callers, with the period's first and last dates at the ends.
    w.BulletinLine = CenterTitle(" Statistics for" + NumberText(ec[1]) + " callers.");
    OverwriteAt(w.BulletinLine, 7, DateText(run.state.PeriodStartDate));
    OverwriteAt(w.BulletinLine, 66, DateText(run.state.LastCallDate));
    if (color) {
      std::string bar = a.AnsiWhiteOnRed + w.BulletinLine + a.AnsiReset;
      w.BulletinLine = RandomColor(run) + bar;
    }
    WriteBulletinLine(run);

    // 4.
    w.BulletinLine = " ";
    WriteBulletinLine(run);

    // 5. and 6. ANSI and plain callers.
    const float t = ec[1];
    const float ansi = ec[2];
    const int ansiPercent = ansi > 0 ? SharePercent(ansi, t) : 0;
    const int plainPercent = t - ansi > 0 ? SharePercent(t - ansi, t) : 0;
    const int divisor = (ansiPercent > 50 || plainPercent > 50) ? 2 : 1;
    auto bar = [&](int percent) { return Bar(w.BarChar, percent > 0 ? percent / divisor : 0); };
    w.BulletinLine = RandomColor(run) + "     Ansi Users " + bar(ansiPercent) + NumberText(static_cast<float>(ansiPercent)) +
                     "%" + " (" + TrimmedNumberText(ansi) + ")";
    WriteBulletinLine(run);
    w.BulletinLine = RandomColor(run) + "     Mono Users " + bar(plainPercent) +
                     NumberText(static_cast<float>(plainPercent)) + "%" + " (" + TrimmedNumberText(t - ansi) + ")";
    WriteBulletinLine(run);

    // 7. to 10.
    w.BulletinLine = Blanks(79);
    WriteBulletinLine(run);
    w.BulletinLine = RandomColor(run) + RuleLine(static_cast<char>(247));
    WriteBulletinLine(run);
    w.BulletinLine = Blanks(79);
    WriteBulletinLine(run);
    w.BulletinLine = RandomColor(run) + " Message Base Usage            Door Usage             General Usage";
    WriteBulletinLine(run);

    // 11. to 18. The event table, three columns a row.
    struct Cell {
      const char* label;  // nullptr: an empty column
      float count;
    };
    auto cell = [](const char* label, float count) { return Cell{label, count}; };
    const Cell none{nullptr, 0};
    const Cell rows[8][3] = {
        {cell("Entered Public   ", ec[5]), cell("Bulletins Read    ", ec[11]), cell("Bulletins Read      ", ec[10])},
        {cell("Entered Private  ", ec[4]), cell("Doors Entered     ", ec[12]), cell("BBS #'s Added       ", ec[9])},
        {cell("Comment To Sysop ", ec[6]), cell("Dropped Carriers  ", ec[13]), cell("Password Changes    ", ec[21])},
        {cell("Messages Deleted ", ec[7]), cell("Password Failures ", ec[20]), cell("No Activity Logoffs ", ec[19])},
        {cell("Chat Requests    ", ec[8]), ec[24] > 0 ? cell("Extensions Used   ", ec[24]) : none,
         cell("Phone No. Changes   ", ec[22])},
        {cell("Special Messages ", ec[23]), none, cell("Files Uploaded      ", ec[15] + ec[16])},
        {ec[25] > 0 ? cell("Net Mail Posted  ", ec[25]) : none, none, cell("Files Downloaded    ", ec[14])},
        {none, none, none},
    };
    const size_t widths[3] = {17, 18, 20};  // the blanks of an empty column
    for (const auto& row : rows) {
      w.BulletinLine.clear();
      for (int c = 0; c < 3; ++c) {
        const Cell& x = row[c];
        std::string label = x.label ? x.label : Blanks(widths[c]);
        w.BulletinLine += Column(run, label, x.count, x.label != nullptr, c < 2);
      }
      WriteBulletinLine(run);
    }
  });
}

}  // namespace kalo
