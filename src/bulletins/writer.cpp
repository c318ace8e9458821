#include "bulletins/writer.h"

#include <cmath>

#include "driver/run.h"
#include "platform/basic_text.h"
#include "platform/number_text.h"
#include "platform/text_file.h"

namespace kalo {

void BuildAnsiSequences(Run& run) {
  AnsiSequences& a = run.writer.ansi;
  a.AnsiPrefix = std::string("\x1b") + "[";
  a.AnsiClear = a.AnsiPrefix + "2J";
  a.AnsiReset = a.AnsiPrefix + "0m";
  a.AnsiWhiteOnRed = a.AnsiPrefix + "1;37;41m";
  a.AnsiWhiteOnBlue = a.AnsiPrefix + "1;37;44m";
  const char* colors[8] = {"",         "0;31;40m", "1;37;40m", "0;36;40m",
                           "1;35;40m", "1;33;40m", "1;32;40m", "1;34;40m"};
  a.colors[0].clear();
  for (int i = 1; i <= 7; ++i) a.colors[i] = a.AnsiPrefix + colors[i];
  run.writer.ansiBuilt = true;
}

const AnsiSequences& Ansi(Run& run) {
  if (!run.writer.ansiBuilt) BuildAnsiSequences(run);
  return run.writer.ansi;
}

void WriteBulletinLine(Run& run) {
  BulletinWriter& w = run.writer;
  run.console.Dot();
  if (w.ColorPass == 1) w.BulletinLine += Ansi(run).AnsiReset;
  w.content += w.BulletinLine;
  w.content += "\r\n";
  // The lines go to the file in pieces of about this size, so that a
  // bulletin of thousands of callers needs no more memory than a short one.
  constexpr size_t kPiece = 1 << 16;
  if (w.content.size() >= kPiece) {
    w.file->Write(w.content);
    w.content.clear();
  }
}

void AnnouncePass(Run& run) {
  if (run.writer.ColorPass == 0) {
    run.console.PrintLine("Updating the Mono Bulletin");
  } else {
    run.console.PrintLine();
    run.console.PrintLine("Updating the Color Bulletin");
  }
}

const std::string& DrawColor(Run& run) {
  static const std::string kNoColor;
  BulletinWriter& w = run.writer;
  if (w.ColorPass != 1) return kNoColor;
  int n;
  for (;;) {
    double r = run.random.Next();
    n = static_cast<int>(std::floor(7.0 * r + 1.0));
    if (n > 7) continue;
    if (n == w.ColorMemory[0] || n == w.ColorMemory[1] || n == w.ColorMemory[2]) continue;
    break;
  }
  w.ColorMemory[2] = w.ColorMemory[1];
  w.ColorMemory[1] = w.ColorMemory[0];
  w.ColorMemory[0] = n;
  return Ansi(run).colors[n];
}

void PrefixRandomColor(Run& run) { run.writer.ColumnText.insert(0, DrawColor(run)); }

std::string RandomColor(Run& run) {
  run.writer.ColumnText = DrawColor(run);
  return run.writer.ColumnText;
}

void PadNumberField(std::string& text) {
  if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
  text += ' ';
}

void AppendBlank(std::string& text) { text += ' '; }

void PadColumn25(std::string& text) {
  if (text.size() < 25) text.resize(25, ' ');
}

void AppendCount4(std::string& text, float value) {
  if (value < 10) text += ' ';
  if (value < 100) text += ' ';
  if (value < 1000) text += ' ';
  text += TrimmedNumberText(value);
}

void AppendCount4(Run& run, float value) { AppendCount4(run.writer.BulletinLine, value); }

std::string MonthName(int month) {
  static const char* names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
  if (month < 1 || month > 12) return std::string(9, ' ');
  return PadRight(names[month - 1], 9);
}

namespace {

long long FloorDiv(long long a, long long b) {
  long long q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

// Zeller's congruence on whole numbers, so that every date gives its real
// weekday: floor(2.6 m - 0.2) is worked out as floor((26 m - 2) / 10).
int DayOfWeek(Run& run, double year, double month, double day) {
  long long century = TodayYear(run) > 1999 ? 2000 : 1900;
  long long yr = static_cast<long long>(std::floor(year));
  long long m = static_cast<long long>(std::floor(month)) - 2;
  long long d = static_cast<long long>(std::floor(day));
  if (yr < 100) yr += century;
  if (m < 1) {
    m += 12;
    yr -= 1;
  }
  long long c = FloorDiv(yr, 100);
  long long y = yr - 100 * c;
  long long w = d + FloorDiv(26 * m - 2, 10) + y + FloorDiv(y, 4) + FloorDiv(c, 4) - 2 * c + 1;
  long long r = w % 7;
  if (r < 0) r += 7;
  return static_cast<int>(r);
}

std::string CenterTitle(std::string_view text) {
  long long blanks = 40 - static_cast<long long>(text.size() / 2);
  std::string line;
  if (text.size() > 78) {
    line = std::string(text.substr(0, 79));
  } else {
    line = std::string(static_cast<size_t>(blanks), ' ') + std::string(text);
  }
  if (line.size() < 79) line.resize(79, ' ');
  return line;
}

std::string RuleLine(char c) { return std::string(79, c); }

void OverwriteAt(std::string& line, int position, std::string_view text) {
  if (position < 1) return;
  for (size_t i = 0; i < text.size(); ++i) {
    size_t at = static_cast<size_t>(position - 1) + i;
    if (at >= line.size()) break;
    line[at] = text[i];
  }
}

std::string DateText(float dateNumber) {
  std::string d = DateDigits(dateNumber);
  return Mid(d, 3, 2) + "-" + Right(d, 2) + "-" + Mid(d, 1, 2);
}

void WriteBulletinPair(Run& run, const PassFrame& frame, const std::function<void()>& lines) {
  BulletinWriter& w = run.writer;
  w.ColorPass = 0;
  for (;;) {
    const BulletinPair& pair = run.settings.bulletins[frame.bulletin];
    std::string name = w.ColorPass == 1 ? pair.color : pair.plain;
    if (frame.bars) w.BarChar = w.ColorPass == 1 ? std::string(1, static_cast<char>(219)) : "*";
    if (frame.atPassStart) frame.atPassStart();
    if (frame.noneTest && Instr(name, "NONE") > 0) return;
    if (frame.announce) AnnouncePass(run);
    if (frame.proceed && !frame.proceed()) return;
    w.content.clear();
    w.file = std::make_unique<WholeFileWriter>(run.fs, name);
    try {
      lines();
      w.file->Write(w.content);
      w.file->Commit();
    } catch (...) {
      // A stopped run leaves the bulletin as it was, and no new file.
      w.file.reset();
      w.content.clear();
      throw;
    }
    w.file.reset();
    w.content.clear();
    if (w.ColorPass == 1) return;
    w.ColorPass = 1;
  }
}

}  // namespace kalo
