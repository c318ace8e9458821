#include "platform/terminal_front_end.h"

#include <unistd.h>

#include <csignal>

#include "text/cp437.h"

namespace kalo {

namespace {

// PC colour numbers 0 to 7 (black, blue, green, cyan, red, magenta, brown,
// grey) in the terminal's order (black, red, green, yellow, blue, ...).
constexpr int kTerminalColor[8] = {0, 4, 2, 6, 1, 5, 3, 7};

const char kRestore[] = "\x1b[0m\x1b[?25h\r\n";

[[maybe_unused]] void OnSignal(int sig) {
  ssize_t ignored = ::write(STDOUT_FILENO, kRestore, sizeof kRestore - 1);
  (void)ignored;
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(std::function<void(std::string_view)> write,
                                   Clock::duration interval)
    : write_(std::move(write)), pacing_(interval) {}

std::string TerminalFrontEnd::AttributeSequence(uint8_t attr) {
  int fg = attr & 15, bg = (attr >> 4) & 7;
  std::string s = "\x1b[0;";
  if (attr & 128) s += "5;";
  s += std::to_string((fg >= 8 ? 90 : 30) + kTerminalColor[fg & 7]);
  s += ';';
  s += std::to_string(40 + kTerminalColor[bg]);
  s += 'm';
  return s;
}

void TerminalFrontEnd::ScreenChanged(const Console& console) {
  if (pacing_.DrawNow(drawn_)) Draw(console);
}

void TerminalFrontEnd::Draw(const Console& console) {
  std::string out;
  if (!drawn_) {
    // Home, clear, cursor hidden; every cell differs from the one shown.
    out += "\x1b[0m\x1b[H\x1b[2J\x1b[?25l";
    shown_.assign(Console::kRows * Console::kColumns, Cell{0, 0});
  }
  int attr = -1;
  for (int r = 1; r <= Console::kRows; ++r) {
    int nextColumn = 0;  // where the terminal's cursor is on this row, 0 when elsewhere
    for (int c = 1; c <= Console::kColumns; ++c) {
      const Cell& cell = console.At(r, c);
      Cell& shown = shown_[static_cast<size_t>((r - 1) * Console::kColumns + (c - 1))];
      if (drawn_ && cell.ch == shown.ch && cell.attr == shown.attr) continue;
      if (nextColumn != c) out += "\x1b[" + std::to_string(r) + ";" + std::to_string(c) + "H";
      if (cell.attr != attr) {
        attr = cell.attr;
        out += AttributeSequence(cell.attr);
      }
      out += Cp437Glyph(cell.ch);
      shown = cell;
      nextColumn = c + 1;
    }
  }
  drawn_ = true;
  if (!out.empty()) write_(out);
}

void TerminalFrontEnd::Finish(const Console& console) {
  Draw(console);
  write_("\x1b[0m\x1b[25;1H\r\n\x1b[?25h");
}

void TerminalFrontEnd::RestoreOnSignals() {
  // SIGINT, SIGTERM and SIGHUP only ask the run to stop (see stop_signals.h);
  // it ends normally and draws its last screen.
#ifdef SIGQUIT
  std::signal(SIGQUIT, OnSignal);
#endif
}

}  // namespace kalo
