// The console in a Windows console window: the 80 x 25 screen written
// into the console's own cells (WriteConsoleOutputW), each code page 437
// character shown as its Unicode glyph and each colour attribute as the
// console's (which has the PC's colours; blinking is left out). Paced like
// the terminal front end: at most one drawing per interval, only the cells
// that changed, and once more at the end, where the last screen stays.
//
// The screen takes the 25 rows from the line of the cursor down, after
// scrolling the console's buffer up when they do not fit in it, so that
// what was above stays in the window's history.
#pragma once

#include <chrono>
#include <vector>

#include "platform/console.h"
#include "platform/draw_pacing.h"

namespace kalo {

class WindowsConsoleFrontEnd : public ConsoleListener {
 public:
  using Clock = std::chrono::steady_clock;

  // `screenBuffer` is a console screen buffer handle (HANDLE).
  explicit WindowsConsoleFrontEnd(void* screenBuffer,
                                  Clock::duration interval = std::chrono::milliseconds(50));

  // True when `handle` (standard output) is a console, not a pipe or a file.
  static bool IsConsole(void* handle);

  void ScreenChanged(const Console& console) override;
  bool WatchesScreen() const override { return true; }
  // Draws the last screen, then gives the console back as it was found but
  // for the screen: its colours, its cursor shown, on the line below.
  void Finish(const Console& console);

  // The buffer's row of the screen's first row (from 0), once drawn.
  int TopRow() const { return top_; }

 private:
  void Start();
  void Draw(const Console& console);

  void* out_;
  DrawPacing pacing_;
  bool drawn_ = false;
  std::vector<Cell> shown_;
  wchar_t glyphs_[256];
  int top_ = 0;
  int rows_ = 0, columns_ = 0;  // of the screen that fit in the buffer
  unsigned short savedAttributes_ = 7;
  bool cursorSaved_ = false;
  unsigned long savedCursorSize_ = 25;
  bool savedCursorVisible_ = true;
};

}  // namespace kalo
