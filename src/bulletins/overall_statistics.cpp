// The overall statistics bulletin: the month's callers and new users, the
// shares of ANSI and plain callers as bars, and the table of event counts.

#include <string>

#include "bulletins/common_lines.h"
#include "bulletins/statistics_bulletins.h"
#include "text/number_text.h"

namespace kalo {

namespace {

std::string Blanks(size_t n) { return std::string(n, ' '); }

}  // namespace

void WriteOverallStatistics(BulletinServices& services, const Settings& settings, const MonthlyState& state) {
  const EventCounts& ec = state.EventCounters;
  PassOptions options;
  options.bars = true;
  options.announce = false;
  options.noneTest = false;
  // No call counted: nothing to show, and no share to divide by zero.
  options.proceed = [&] { return ec[Event::Calls] >= 1; };

  BulletinWriter(services, settings.bulletins[kStatsBull]).Write(options, [&](BulletinWriter& w) {
    const AnsiSequences& a = Ansi();
    const bool color = w.ColorPass();

    // The title.
    std::string line = CenterTitle("Overall Statistics For " + settings.bbsName);
    w.Line(color ? a.clear + a.whiteOnRed + line + a.reset : line);

    // The period.
    line = PeriodLine(ec[Event::NewUsers], ec[Event::NewUsers] > 0);
    w.Line(color ? a.whiteOnBlue + line + a.reset : line);

    // The callers, with the period's first and last dates at the ends.
    line = CenterTitle(" Statistics for" + NumberText(ec[Event::Calls]) + " callers.");
    OverwriteAt(line, 7, DateText(state.PeriodStartDate));
    OverwriteAt(line, 66, DateText(state.LastCallDate));
    if (color) {
      const std::string bar = a.whiteOnRed + line + a.reset;
      line = w.DrawColor() + bar;
    }
    w.Line(line);

    // A blank line.
    w.Line(" ");

    // ANSI and plain callers, each with its bar.
    const float t = ec[Event::Calls];
    const float ansi = ec[Event::AnsiCalls];
    const int ansiPercent = ansi > 0 ? SharePercent(ansi, t) : 0;
    const int plainPercent = t - ansi > 0 ? SharePercent(t - ansi, t) : 0;
    const int divisor = (ansiPercent > 50 || plainPercent > 50) ? 2 : 1;
    auto bar = [&](int percent) { return Bar(w.BarChar(), percent > 0 ? percent / divisor : 0); };
    line = w.DrawColor();
    w.Line(line + "     Ansi Users " + bar(ansiPercent) + NumberText(static_cast<float>(ansiPercent)) + "%" + " (" +
           TrimmedNumberText(ansi) + ")");
    line = w.DrawColor();
    w.Line(line + "     Mono Users " + bar(plainPercent) + NumberText(static_cast<float>(plainPercent)) + "%" + " (" +
           TrimmedNumberText(t - ansi) + ")");

    // The rule between blank lines, and the event table's headings.
    w.Line(Blanks(79));
    line = w.DrawColor();
    w.Line(line + RuleLine(static_cast<char>(247)));
    w.Line(Blanks(79));
    line = w.DrawColor();
    w.Line(line + " Message Base Usage            Door Usage             General Usage");

    // The event table, three columns a row.
    struct Cell {
      const char* label;  // nullptr: an empty column
      float count;
    };
    auto cell = [&ec](const char* label, Event e) { return Cell{label, ec[e]}; };
    const Cell none{nullptr, 0};
    const Cell rows[8][3] = {
        {cell("Entered Public   ", Event::PublicMessages), cell("Bulletins Read    ", Event::DoorBulletinsRead),
         cell("Bulletins Read      ", Event::MainBulletinsRead)},
        {cell("Entered Private  ", Event::PrivateMessages), cell("Doors Entered     ", Event::DoorsEntered),
         cell("BBS #'s Added       ", Event::BbsNumbersAdded)},
        {cell("Comment To Sysop ", Event::CommentsToSysop), cell("Dropped Carriers  ", Event::DroppedCarriers),
         cell("Password Changes    ", Event::PasswordChanges)},
        {cell("Messages Deleted ", Event::MessagesDeleted), cell("Password Failures ", Event::PasswordFailures),
         cell("No Activity Logoffs ", Event::IdleLogoffs)},
        {cell("Chat Requests    ", Event::ChatRequests),
         ec[Event::ExtensionsUsed] > 0 ? cell("Extensions Used   ", Event::ExtensionsUsed) : none,
         cell("Phone No. Changes   ", Event::PhoneChanges)},
        {cell("Special Messages ", Event::SpecialMessages), none,
         Cell{"Files Uploaded      ", ec[Event::FilesUploaded] + ec[Event::SysopUploads]}},
        {ec[Event::NetMail] > 0 ? cell("Net Mail Posted  ", Event::NetMail) : none, none,
         cell("Files Downloaded    ", Event::FilesDownloaded)},
        {none, none, none},
    };
    const size_t widths[3] = {17, 18, 20};  // the blanks of an empty column
    for (const auto& row : rows) {
      line.clear();
      for (int c = 0; c < 3; ++c) {
        const Cell& x = row[c];
        // Columns 1 and 2 are padded to 25 before their colour is put in
        // front, so both files line up alike.
        std::string text = x.label ? x.label : Blanks(widths[c]);
        if (x.label) AppendCount4(text, x.count);
        if (c < 2) PadColumn25(text);
        line += w.DrawColor() + text;
      }
      w.Line(line);
    }
  });
}

}  // namespace kalo
