// The bulletin writer shared by every bulletin: each bulletin is a pair of
// files, a plain one (.BBS) and a colour one (.CLR) with ANSI sequences,
// written in two passes over the same lines. Also the random column
// colours and the small text operations of the bulletins.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "model/settings.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/text_file.h"

namespace kalo {

struct AnsiSequences {
  std::string clear;        // ESC[2J
  std::string reset;        // ESC[0m
  std::string whiteOnRed;   // ESC[1;37;41m
  std::string whiteOnBlue;  // ESC[1;37;44m
  std::string colors[8];    // 1 red ... 7 bright blue (0 unused)
};
const AnsiSequences& Ansi();

// The random colours of the colour bulletins, drawn for the whole run:
// each is one of seven, different from the three drawn before it.
class ColorDraws {
 public:
  explicit ColorDraws(Random& random) : random_(random) {}
  // The sequence of a newly drawn colour.
  const std::string& Draw();

 private:
  Random& random_;
  int lastDrawn_[3] = {0, 0, 0};
};

// What every bulletin writer is handed.
struct BulletinServices {
  FileSystem& fs;
  Console& console;
  ColorDraws& colors;
  int written = 0;  // the bulletins written whole, both files
};

// How a bulletin runs its two passes.
struct PassOptions {
  bool bars = false;      // bars of "*" in the plain file, of block characters in the colour file
  bool announce = true;   // shows which pass is under way
  bool noneTest = true;   // a bulletin whose file name holds "NONE" is not written
  // Runs at the start of each pass, before the NONE test.
  std::function<void()> atPassStart;
  // Runs after the NONE test and the announcement; false ends the writer
  // without writing the file.
  std::function<bool()> proceed;
};

// One bulletin pair. Each file is written to a new file and put in place
// whole when its pass ends; a run that stops half way leaves it as it was.
class BulletinWriter {
 public:
  BulletinWriter(BulletinServices& services, const BulletinPair& files);

  // The plain pass, then the colour pass: `lines` writes the lines of one
  // pass.
  void Write(const PassOptions& options, const std::function<void(BulletinWriter&)>& lines);

  bool ColorPass() const { return colorPass_; }
  // The character bars are drawn with in this pass.
  const std::string& BarChar() const { return barChar_; }
  // One line of the file (in the colour pass with the reset sequence after
  // it), after one progress "." on the console.
  void Line(std::string_view text);
  // Colour pass: a random colour drawn, its sequence; plain pass: "" and
  // nothing drawn.
  const std::string& DrawColor();
  // Room for the longest sequence DrawColor gives.
  static constexpr size_t kColorRoom = 10;

 private:
  void Announce();
  BulletinServices& services_;
  const BulletinPair& files_;
  bool colorPass_ = false;
  std::string barChar_ = "*";
  // The file of the pass under way and the lines not yet handed to it.
  std::unique_ptr<WholeFileWriter> file_;
  std::string content_;
};

// The count right-aligned in 4 columns (wider from 10000 on), appended.
void AppendCount4(std::string& text, float value);
// Blanks in front of the text up to 5 characters, then one blank.
void PadNumberField(std::string& text);
// Blanks after the text up to 25 characters.
void PadColumn25(std::string& text);
// The text centred in 79 characters by blanks in front (cut to 79 when
// longer than 78), blanks after it up to 79.
std::string CenterTitle(std::string_view text);
// 79 characters `c`.
std::string RuleLine(char c);
// Writes `text` over the characters of `line` from `position` (from 1) on;
// the line keeps its length (what would fall past its end is dropped).
void OverwriteAt(std::string& line, int position, std::string_view text);
// The date text MM-DD-YY of a date number YYMMDD.
std::string DateText(float dateNumber);

}  // namespace kalo
