// The log lines of the scan on the console, from column 7, each in its
// colour. On a screen a front end shows, each is written at once. On a
// screen nobody watches (plain output) the lines of a call wait instead:
// the next counted call blanks the text area before anything looks at it,
// so those lines are dropped unwritten, and only lines still on the screen
// when something else is written (or the scan ends) are ever written. The
// screen ends exactly as if every line had been written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace kalo {

class ShownLines {
 public:
  // SetColor(color, 0), Tab(7), PrintLine(text) without echo, now or later.
  void Show(Console& console, int color, std::string_view text);
  // The same for a text its owner has no more use for: a waiting line
  // takes it over instead of a copy, and leaves `text` with any content.
  void ShowAndTake(Console& console, int color, std::string& text);
  // Writes the waiting lines; before anything else is written to the
  // console, or looks at its cursor.
  void Flush(Console& console);
  // The text area is blanked next (cursor to its first row): the waiting
  // lines are dropped, and only the colour of the last one is set.
  void DropBeforeClearing(Console& console);

 private:
  struct Line {
    int color;
    std::string text;
  };
  static void Write(Console& console, int color, std::string_view text);
  // Whether a line may wait; when so, the slot it waits in.
  std::string* Slot(Console& console, int color);
  // At most this many lines wait, so a call of any length needs no more.
  static constexpr size_t kMostWaiting = 64;
  std::vector<Line> waiting_;  // kept with their texts' room, for reuse
  size_t count_ = 0;
};

}  // namespace kalo
