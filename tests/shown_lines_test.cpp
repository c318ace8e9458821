// The log lines of a call may wait on an unwatched screen; the screen must
// end as if every line had been written when it came.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "callerlog/shown_lines.h"
#include "platform/console.h"

namespace kalo {
namespace {

void ExpectSameScreen(const Console& a, const Console& b, int round) {
  ASSERT_EQ(a.Dump(), b.Dump()) << round;
  ASSERT_EQ(a.CursorRow(), b.CursorRow()) << round;
  ASSERT_EQ(a.CursorColumn(), b.CursorColumn()) << round;
  ASSERT_EQ(a.CurrentAttribute(), b.CurrentAttribute()) << round;
}

void WriteNow(Console& c, int color, const std::string& text) {
  c.SetColor(color, 0);
  c.Tab(7);
  c.PrintLine(text, Echo::No);
}

TEST(ShownLines, TheScreenEndsAsIfEveryLineWereWrittenAtOnce) {
  uint32_t seed = 11;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  Console waiting, direct;
  for (Console* c : {&waiting, &direct}) {
    c->ClearScreen();
    c->SetTextArea(10, 22);
  }
  ShownLines shown;
  for (int round = 0; round < 20000; ++round) {
    switch (next(20)) {
      case 0: {  // the next counted call: header on row 9, text area blanked
        shown.DropBeforeClearing(waiting);
        for (Console* c : {&waiting, &direct}) {
          c->WriteAt(9, 2, "Caller #" + std::to_string(round), 31);
          c->ClearTextArea();
        }
        break;
      }
      case 1:  // something looks at the cursor or writes at it
        shown.Flush(waiting);
        ExpectSameScreen(waiting, direct, round);
        for (Console* c : {&waiting, &direct}) c->WriteAt(c->CursorRow(), c->CursorColumn(), "1234", 5);
        break;
      default: {  // a log line: short, or longer than a row from column 7
        int color = static_cast<int>(next(32));
        std::string text(next(4) == 0 ? 60 + next(60) : next(40), static_cast<char>('A' + next(26)));
        WriteNow(direct, color, text);
        if (next(2) == 0) {
          shown.Show(waiting, color, text);
        } else {
          shown.ShowAndTake(waiting, color, text);
        }
      }
    }
  }
  shown.Flush(waiting);
  ExpectSameScreen(waiting, direct, -1);
}

TEST(ShownLines, AWatchedScreenGetsEachLineAtOnce) {
  struct Watcher : ConsoleListener {
    bool WatchesScreen() const override { return true; }
  } watcher;
  Console c;
  c.SetTextArea(10, 22);
  c.SetListener(&watcher);
  ShownLines shown;
  shown.Show(c, 14, "Uploaded TETRIS.ZIP");
  EXPECT_EQ(c.RowText(10).substr(6, 19), "Uploaded TETRIS.ZIP");
  EXPECT_EQ(c.At(10, 7).attr, 14);
}

}  // namespace
}  // namespace kalo
