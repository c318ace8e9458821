// The two front ends: plain lines for a pipe or a file (never an escape
// sequence), and the paced ANSI drawing of the screen on a terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "platform/console.h"
#include "text/cp437.h"
#include "platform/plain_front_end.h"
#include "platform/terminal_front_end.h"

namespace kalo {
namespace {

TEST(Cp437, EveryCharacterHasAPrintableGlyph) {
  EXPECT_EQ(Cp437Glyph('A'), "A");
  EXPECT_EQ(Cp437Glyph(0), " ");
  EXPECT_EQ(Cp437Glyph(27), "\u2190");   // ESC shows as an arrow, never as ESC
  EXPECT_EQ(Cp437Glyph(127), "\u2302");
  EXPECT_EQ(Cp437Glyph(201), "\u2554");  // frame corner
  EXPECT_EQ(Cp437Glyph(205), "\u2550");
  EXPECT_EQ(Cp437Glyph(219), "\u2588");  // bar
  EXPECT_EQ(Cp437Glyph(240), "\u2261");  // rule lines
  EXPECT_EQ(Cp437Glyph(247), "\u2248");
  EXPECT_EQ(Cp437Glyph(249), "\u2219");  // name fill
  EXPECT_EQ(Cp437Glyph(255), "\u00A0");
  for (int ch = 0; ch < 256; ++ch) {
    std::string_view g = Cp437Glyph(static_cast<unsigned char>(ch));
    ASSERT_FALSE(g.empty()) << ch;
    for (char b : g) EXPECT_GE(static_cast<unsigned char>(b), 32) << ch;  // no control byte
  }
}

TEST(PlainFrontEnd, WritesTrimmedUtf8LinesAndNoEscape) {
  std::string out;
  PlainFrontEnd plain([&](std::string_view b) { out += b; });
  Console c;
  c.SetListener(&plain);
  c.ClearScreen();
  c.OpenWindow({1, 1, 6, 78, {Color::White, Color::Red}, Frame::Double, Shadow::LeftAndBelow});
  c.ShowCentered(1, "[ Kaloscope Ver. 4.0 ]", {Color::White, Color::Red});
  c.ShowCentered(8, "   Loading This Months Users   ", {Color::Yellow, Color::Black});
  c.PrintLine("\x1b[2J caller line with an escape", Echo::No);
  c.PrintLine("Caf\x82 \x1b[0m", Echo::Yes);
  c.Dot();
  c.PrintLine();
  EXPECT_EQ(out, "[ Kaloscope Ver. 4.0 ]\nLoading This Months Users\nCaf\u00e9 \u2190[0m\n");
}

TEST(TerminalFrontEnd, AttributesAsTerminalColours) {
  EXPECT_EQ(TerminalFrontEnd::AttributeSequence(79), "\x1b[0;97;41m");   // white on red
  EXPECT_EQ(TerminalFrontEnd::AttributeSequence(30), "\x1b[0;93;44m");   // yellow on blue
  EXPECT_EQ(TerminalFrontEnd::AttributeSequence(7), "\x1b[0;37;40m");    // grey on black
  EXPECT_EQ(TerminalFrontEnd::AttributeSequence(6), "\x1b[0;33;40m");    // brown
  EXPECT_EQ(TerminalFrontEnd::AttributeSequence(0x81), "\x1b[0;5;34;40m");  // blinking blue
  EXPECT_EQ(TerminalFrontEnd::AttributeSequence(0x3C), "\x1b[0;91;46m");  // light red on cyan
}

TEST(TerminalFrontEnd, DrawsTheWholeScreenFirstThenOnlyChangedCells) {
  std::string out;
  TerminalFrontEnd term([&](std::string_view b) { out += b; }, std::chrono::seconds(0));
  Console c;
  c.SetListener(&term);
  c.ClearScreen();
  EXPECT_NE(out.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25l"), std::string::npos);
  EXPECT_EQ(std::count(out.begin(), out.end(), ' '), 80 * 25);

  out.clear();
  c.WriteAt(12, 30, "A\x1b", {Color::Yellow, Color::Black});
  EXPECT_EQ(out, "\x1b[12;30H\x1b[0;93;40mA\u2190");

  out.clear();
  c.WriteAt(12, 30, "A", {Color::Yellow, Color::Black});  // nothing changed
  EXPECT_EQ(out, "");

  term.Finish(c);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);  // the last screen stays
}

TEST(TerminalFrontEnd, RedrawsAtABoundedRateAndAlwaysAtTheEnd) {
  int draws = 0;
  std::string out;
  TerminalFrontEnd term(
      [&](std::string_view b) {
        ++draws;
        out += b;
      },
      std::chrono::hours(1));
  Console c;
  c.SetListener(&term);
  c.ClearScreen();
  EXPECT_EQ(draws, 1);
  c.SetTextArea(10, 22);
  for (int i = 0; i < 10000; ++i) c.Dot();
  c.WriteAt(9, 2, "last caller", {Color::White, Color::Blue});
  EXPECT_EQ(draws, 1);
  term.Finish(c);
  EXPECT_NE(out.find("last caller"), std::string::npos);
}

}  // namespace
}  // namespace kalo
