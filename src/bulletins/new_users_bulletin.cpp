// The new users bulletin: the users who called for the first time this
// month, from KALONEWU.LST, with the date on which each joined.

#include <string>

#include "bulletins/common_lines.h"
#include "bulletins/statistics_bulletins.h"
#include "text/basic_text.h"

namespace kalo {

namespace {

// The bulletin line of one list line "[ ] NAME is a new user as of DATE",
// or false when the line lacks one of its parts.
bool NewUserLine(std::string_view entry, std::string& line) {
  if (Instr(entry, "[ ]") == 0) return false;
  const int p = Instr(entry, "]");
  int q = Instr(entry, "is a");
  if (q > 30) q = 30;
  const int r = Instr(entry, "as of");
  if (p == 0 || q <= 1 || r <= 1) return false;
  // The name starts two characters behind the "]" and ends before the
  // blank in front of "is a"; a name of no characters is no user. The line
  // is put together in `line` itself: a month of thousands of new users
  // writes it twice for each.
  const int length = q - 1 - (p + 2);
  if (length <= 0) return false;
  const std::string_view name = MidView(entry, p + 2, length);
  line.assign(13, ' ');
  line += name;
  if (name.size() < 30) line.append(30 - name.size(), '.');
  line += " joined us on";
  line += MidView(entry, r + 5);
  line += ' ';
  return true;
}

}  // namespace

void WriteNewUsersBulletin(BulletinServices& services, const Settings& settings, const MonthlyState& st,
                           const NewUserList& newUserList) {
  PassOptions options;
  options.proceed = [&] { return st.EventCounters[Event::NewUsers] >= 1; };

  BulletinWriter(services, settings.bulletins[kNewUserBull]).Write(options, [&](BulletinWriter& w) {
    const AnsiSequences& a = Ansi();
    const bool color = w.ColorPass();

    // The title.
    std::string line = CenterTitle(settings.bbsName + " Welcomes the Following New Users.");
    w.Line(color ? a.clear + a.whiteOnRed + line + a.reset : line);

    // The period, with the count of new users.
    line = PeriodLine(st.EventCounters[Event::NewUsers], true);
    w.Line(color ? a.whiteOnBlue + line + a.reset : line);

    // The period's first and last dates.
    line = CenterTitle(std::string(10, ' '));
    OverwriteAt(line, 7, DateText(st.PeriodStartDate));
    OverwriteAt(line, 66, DateText(st.LastCallDate));
    if (color) {
      const std::string bar = a.whiteOnRed + line + a.reset;
      line = w.DrawColor() + bar;
    }
    w.Line(line);

    // One line per new user, in the order of the list.
    std::string body;
    newUserList.ForEach([&](std::string_view entry) {
      if (!NewUserLine(entry, body)) return;
      line = w.DrawColor();
      line += body;
      w.Line(line);
    });
  });
}

}  // namespace kalo
