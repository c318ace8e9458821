/*
 * Picks one front end at construction by asking whether standard output is a console or terminal,
 * and falls back to plain lines. The screen front ends also set finish_, through which Finish
 * reaches them.
 */
#include "platform/standard_output.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "platform/plain_front_end.h"
#include "platform/terminal_front_end.h"
#ifdef _WIN32
#include "platform/windows_console_front_end.h"
#endif

namespace kalo {

StandardOutput::StandardOutput() {
#ifdef _WIN32
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (WindowsConsoleFrontEnd::IsConsole(out)) {
    auto console = std::make_unique<WindowsConsoleFrontEnd>(out);
    // The raw pointer stays valid after the move below, because frontEnd_ then owns the same
    // object.
    finish_ = [front = console.get()](const Console& c) { front->Finish(c); };
    frontEnd_ = std::move(console);
    return;
  }
#else
  if (::isatty(STDOUT_FILENO)) {
    auto terminal = std::make_unique<TerminalFrontEnd>(WriteStandardOutput);
    TerminalFrontEnd::RestoreOnSignals();
    finish_ = [front = terminal.get()](const Console& c) { front->Finish(c); };
    frontEnd_ = std::move(terminal);
    return;
  }
#endif
  frontEnd_ = std::make_unique<PlainFrontEnd>(WriteStandardOutput);
}

StandardOutput::~StandardOutput() = default;

void StandardOutput::Finish(const Console& console) {
  if (finish_) finish_(console);
}

void WriteStandardOutput(std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
  // Clears the stream's error flag, so one failed write does not mark later ones.
  std::clearerr(stdout);
}

}  // namespace kalo
