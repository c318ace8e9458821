#include "bulletins/writer.h"

#include <cmath>

#include "text/basic_text.h"
#include "text/number_text.h"

namespace kalo {

namespace {

// The lines go to the file in pieces of about this size, so that a bulletin
// of thousands of callers needs no more memory than a short one.
constexpr size_t kPiece = 1 << 16;

constexpr std::string_view kColorCodes[8] = {"",         "0;31;40m", "1;37;40m", "0;36;40m",
                                             "1;35;40m", "1;33;40m", "1;32;40m", "1;34;40m"};

constexpr bool ColorsFitTheirRoom() {
  for (std::string_view code : kColorCodes) {
    if (2 + code.size() > BulletinWriter::kColorRoom) return false;
  }
  return true;
}
static_assert(ColorsFitTheirRoom());

// The sequence that puts the colours back to the terminal's own.
constexpr std::string_view kReset = "\x1b[0m";

AnsiSequences BuildAnsiSequences() {
  AnsiSequences a;
  const std::string prefix = "\x1b[";
  a.clear = prefix + "2J";
  a.reset = std::string(kReset);
  a.whiteOnRed = prefix + "1;37;41m";
  a.whiteOnBlue = prefix + "1;37;44m";
  for (int i = 1; i <= 7; ++i) a.colors[i] = prefix + std::string(kColorCodes[i]);
  return a;
}

// What ends a line of each file: CR LF, in the colour file after the
// reset sequence.
constexpr std::string_view kPlainLineEnd = "\r\n";
constexpr std::string_view kColorLineEnd = "\x1b[0m\r\n";
static_assert(kColorLineEnd.substr(0, kReset.size()) == kReset);

}  // namespace

const AnsiSequences& Ansi() {
  static const AnsiSequences sequences = BuildAnsiSequences();
  return sequences;
}

const std::string& ColorDraws::Draw() {
  int n;
  for (;;) {
    const double r = random_.Next();
    n = static_cast<int>(std::floor(7.0 * r + 1.0));
    if (n > 7) continue;
    if (n == lastDrawn_[0] || n == lastDrawn_[1] || n == lastDrawn_[2]) continue;
    break;
  }
  lastDrawn_[2] = lastDrawn_[1];
  lastDrawn_[1] = lastDrawn_[0];
  lastDrawn_[0] = n;
  return Ansi().colors[n];
}

BulletinWriter::BulletinWriter(BulletinServices& services, const BulletinPair& files)
    : services_(services), files_(files) {}

void BulletinWriter::Line(std::string_view text) {
  services_.console.Dot();
  content_.append(text).append(colorPass_ ? kColorLineEnd : kPlainLineEnd);
  if (content_.size() >= kPiece) {
    file_->Write(content_);
    content_.clear();
  }
}

void BulletinWriter::Announce() {
  // The screen has no room for the file's name; plain lines name it.
  const char* text = colorPass_ ? "Updating the Color Bulletin" : "Updating the Mono Bulletin";
  const std::string& name = colorPass_ ? files_.color : files_.plain;
  if (colorPass_) services_.console.PrintLine();
  services_.console.PrintLine(text, std::string(text) + " " + services_.fs.HostPath(name));
}

const std::string& BulletinWriter::DrawColor() {
  static const std::string kNoColor;
  return colorPass_ ? services_.colors.Draw() : kNoColor;
}

void BulletinWriter::Write(const PassOptions& options, const std::function<void(BulletinWriter&)>& lines) {
  for (bool color : {false, true}) {
    colorPass_ = color;
    const std::string& name = color ? files_.color : files_.plain;
    if (options.bars) barChar_ = color ? std::string(1, static_cast<char>(219)) : "*";
    if (options.atPassStart) options.atPassStart();
    if (options.noneTest && Instr(name, "NONE") > 0) return;
    if (options.announce) Announce();
    if (options.proceed && !options.proceed()) return;
    content_.clear();
    try {
      file_ = std::make_unique<WholeFileWriter>(services_.fs, name);
    } catch (const RunError& e) {
      if (e.Path().empty()) throw;  // a stop asked for, not the file
      // The folder or the name is wrong: the settings that give them.
      const std::string keys = files_.key.empty() ? "DISPLAY_DIR" : "DISPLAY_DIR and " + files_.key;
      throw RunError(e.Path(), e.Reason() + "; check " + keys + " in KALOSCOP.CFG");
    }
    try {
      lines(*this);
      file_->Write(content_);
      file_->Commit();
    } catch (...) {
      // A stopped run leaves the bulletin as it was, and no new file.
      file_.reset();
      content_.clear();
      throw;
    }
    file_.reset();
    content_.clear();
    if (color) ++services_.written;
  }
}

void PadNumberField(std::string& text) {
  if (text.size() < 5) text.insert(0, 5 - text.size(), ' ');
  text += ' ';
}

void PadColumn25(std::string& text) {
  if (text.size() < 25) text.resize(25, ' ');
}

void AppendCount4(std::string& text, float value) {
  if (value < 10) text += ' ';
  if (value < 100) text += ' ';
  if (value < 1000) text += ' ';
  text += TrimmedNumberText(value);
}

std::string CenterTitle(std::string_view text) {
  const long long blanks = 40 - static_cast<long long>(text.size() / 2);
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
    const size_t at = static_cast<size_t>(position - 1) + i;
    if (at >= line.size()) break;
    line[at] = text[i];
  }
}

std::string DateText(float dateNumber) {
  const std::string d = DateDigits(dateNumber);
  return Mid(d, 3, 2) + "-" + Right(d, 2) + "-" + Mid(d, 1, 2);
}

}  // namespace kalo
