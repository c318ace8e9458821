// The programs' standard output. Where it is a terminal (on Windows: a
// console window) the console's screen is drawn on it; elsewhere (a pipe, a
// file, a scheduled job) the console's messages go to it as plain lines.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/console.h"

namespace kalo {

class StandardOutput {
 public:
  StandardOutput();
  ~StandardOutput();
  StandardOutput(const StandardOutput&) = delete;
  StandardOutput& operator=(const StandardOutput&) = delete;

  // The front end to give the console.
  ConsoleListener& FrontEnd() { return *frontEnd_; }
  // After the run: draws the last screen and gives the terminal back as it
  // was found but for the screen. Nothing for plain lines.
  void Finish(const Console& console);

 private:
  std::unique_ptr<ConsoleListener> frontEnd_;
  std::function<void(const Console&)> finish_;
};

// Writes to standard output at once; when nobody reads it any more (a pipe
// closed early) the bytes are dropped and the program goes on.
void WriteStandardOutput(std::string_view bytes);

}  // namespace kalo
