// The new users bulletin: the users who called for the first time this
// month, from KALONEWU.LST, with the date on which each joined.

#include <string>

#include "bulletins/common_lines.h"
#include "bulletins/statistics_bulletins.h"
#include "bulletins/writer.h"
#include "driver/run.h"
#include "platform/basic_text.h"
#include "platform/text_file.h"

namespace kalo {

namespace {

const char* const kNewUsersList = "KALONEWU.LST";

// The bulletin line of one list line "[ ] NAME is a new user as of DATE",
// or false when the line lacks one of its parts.
bool NewUserLine(const std::string& entry, std::string& line) {
  if (Instr(entry, "[ ]") == 0) return false;
  const int p = Instr(entry, "]");
  int q = Instr(entry, "is a");
  if (q > 30) q = 30;
  const int r = Instr(entry, "as of");
  if (p == 0 || q <= 1 || r <= 1) return false;
  // The name starts two characters behind the "]" and ends before the
  // blank in front of "is a"; a name of no characters is no user.
  const int length = q - 1 - (p + 2);
  if (length <= 0) return false;
  const std::string name = Mid(entry, p + 2, length);
  std::string filled = name;
  while (filled.size() < 30) filled += '.';
  line = std::string(13, ' ') + filled + " joined us on" + Mid(entry, r + 5) + " ";
  return true;
}

}  // namespace

void WriteNewUsersBulletin(Run& run) {
  const MonthlyState& st = run.state;
  // Created empty when missing, so that each pass can read it.
  TouchFile(run.fs, kNewUsersList);

  PassFrame frame;
  frame.bulletin = kNewUserBull;
  frame.proceed = [&] { return st.EventCounters[3] >= 1; };

  WriteBulletinPair(run, frame, [&] {
    BulletinWriter& w = run.writer;
    const AnsiSequences& a = Ansi(run);
    const bool color = w.ColorPass == 1;

    // 1. Title.
    w.BulletinLine = CenterTitle(run.settings.BBSNAME + " Welcomes the Following New Users.");
    if (color) w.BulletinLine = a.AnsiClear + a.AnsiWhiteOnRed + w.BulletinLine + a.AnsiReset;
    WriteBulletinLine(run);

    // 2. Period, with the count of new users.
    w.BulletinLine = PeriodLine(st.EventCounters[3], true);
    if (color) w.BulletinLine = a.AnsiWhiteOnBlue + w.BulletinLine + a.AnsiReset;
    WriteBulletinLine(run);

    // 3. The period's first and last dates.
    w.BulletinLine = CenterTitle(std::string(10, ' '));
    OverwriteAt(w.BulletinLine, 7, DateText(st.PeriodStartDate));
    OverwriteAt(w.BulletinLine, 66, DateText(st.LastCallDate));
    if (color) {
      std::string bar = a.AnsiWhiteOnRed + w.BulletinLine + a.AnsiReset;
      w.BulletinLine = RandomColor(run) + bar;
    }
    WriteBulletinLine(run);

    // 4. and on: one line per new user, in the order of the list.
    LineReader list(run.fs.OpenRead(kNewUsersList));
    std::string entry;
    while (list.ReadLine(entry)) {
      std::string line;
      if (!NewUserLine(entry, line)) continue;
      w.ColumnText = line;
      PrefixRandomColor(run);
      w.BulletinLine = w.ColumnText;
      WriteBulletinLine(run);
    }
  });
}

}  // namespace kalo
