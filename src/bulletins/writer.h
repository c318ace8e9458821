// The bulletin writer shared by every bulletin: the plain (.BBS) and
// colour (.CLR) passes, the ANSI sequences, the random column colours and
// the small text operations.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "platform/text_file.h"

namespace kalo {

struct Run;

struct AnsiSequences {
  std::string AnsiPrefix;  // ESC "["
  std::string AnsiClear, AnsiReset, AnsiWhiteOnRed, AnsiWhiteOnBlue;
  std::string colors[8];   // 1 AnsiRed .. 7 AnsiBrightBlue
};

struct BulletinWriter {
  int ColorPass = 0;
  std::string BarChar = "*";
  std::string BulletinLine;
  std::string ColumnText;
  int ColorMemory[3] = {0, 0, 0};
  AnsiSequences ansi;
  bool ansiBuilt = false;
  // The file of the pass under way, put in place whole when the pass ends,
  // and the lines not yet handed to it.
  std::unique_ptr<WholeFileWriter> file;
  std::string content;
};

// Builds the table of ANSI sequences (once per run).
void BuildAnsiSequences(Run& run);

// Writes BulletinLine (plus AnsiReset in the colour pass) and CR LF, after
// one progress "." on the console.
void WriteBulletinLine(Run& run);
// "Updating the Mono Bulletin", or an empty line and "Updating the Color
// Bulletin".
void AnnouncePass(Run& run);
// Colour pass: draws a random colour, different from the last three drawn,
// and gives its sequence. Plain pass: "", and nothing is drawn.
const std::string& DrawColor(Run& run);
// The colour of DrawColor in front of ColumnText.
void PrefixRandomColor(Run& run);
// ColumnText emptied, a random colour drawn: the colour sequence alone
// ("" in the plain pass).
std::string RandomColor(Run& run);

void PadNumberField(std::string& text);
void AppendBlank(std::string& text);
void PadColumn25(std::string& text);
// The count right-aligned in 4 columns (wider from 10000 on), appended to
// BulletinLine, or to `text`.
void AppendCount4(Run& run, float value);
void AppendCount4(std::string& text, float value);
std::string MonthName(int month);
int DayOfWeek(Run& run, double year, double month, double day);
std::string CenterTitle(std::string_view text);
std::string RuleLine(char c);
// Writes `text` over the characters of `line` from `position` (from 1) on;
// the line keeps its length (what would fall past its end is dropped).
void OverwriteAt(std::string& line, int position, std::string_view text);
// The date text MM-DD-YY of a date number YYMMDD.
std::string DateText(float dateNumber);

// How a bulletin runs its two passes.
struct PassFrame {
  BulletinId bulletin;
  bool bars = false;           // sets BarChar in each pass
  bool announce = true;        // calls AnnouncePass after the skip test
  bool noneTest = true;        // skips when the file name holds "NONE"
  // Runs at the start of each pass, before the skip test.
  std::function<void()> atPassStart;
  // Runs after the skip test and AnnouncePass; false ends the writer
  // without writing the file.
  std::function<bool()> proceed;
};

// The two-pass frame: plain pass then colour pass; `lines` builds and
// writes the lines of one pass.
void WriteBulletinPair(Run& run, const PassFrame& frame, const std::function<void()>& lines);

// The colour sequences by name, for the writers.
const AnsiSequences& Ansi(Run& run);

}  // namespace kalo
