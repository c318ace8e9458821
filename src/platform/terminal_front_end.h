// The console on a terminal: the 80 x 25 screen drawn with ANSI escape
// sequences, code page 437 shown as UTF-8. Drawing is paced: the screen is
// redrawn at most once per interval (only the cells that changed), so that
// a long scan is never held up by the terminal, and once more at the end,
// where the last screen stays visible.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/draw_pacing.h"

namespace kalo {

class TerminalFrontEnd : public ConsoleListener {
 public:
  using Clock = std::chrono::steady_clock;

  // `write` receives the output bytes.
  TerminalFrontEnd(std::function<void(std::string_view)> write,
                   Clock::duration interval = std::chrono::milliseconds(50));

  void ScreenChanged(const Console& console) override;
  bool WatchesScreen() const override { return true; }
  // Draws the last screen, then leaves the terminal as it was found but
  // for the screen: colours reset, cursor shown, below the screen.
  void Finish(const Console& console);

  // The escape sequence that sets a PC colour attribute.
  static std::string AttributeSequence(uint8_t attr);

  // Puts the cursor and colours back when the program is interrupted.
  static void RestoreOnSignals();

 private:
  void Draw(const Console& console);

  std::function<void(std::string_view)> write_;
  DrawPacing pacing_;
  bool drawn_ = false;
  std::vector<Cell> shown_;
};

}  // namespace kalo
