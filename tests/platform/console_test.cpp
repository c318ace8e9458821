// The 80 x 25 screen: ShowCentered's columns, the window kit (frames,
// shadows, restore on close), the scrolling text area, tabbing and what
// the front end hears.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"

namespace kalo {
namespace {

// The four windows of a run.
constexpr Attribute kOnRed{Color::White, Color::Red};     // 79
constexpr Attribute kOnBlue{Color::White, Color::Blue};   // 31
constexpr Attribute kYellow{Color::Yellow, Color::Black};  // 14
void OpenBanner(Console& c) { c.OpenWindow({1, 1, 6, 78, kOnRed, Frame::Double, Shadow::LeftAndBelow}); }
void OpenThankYou(Console& c) {
  c.OpenWindow({20, 15, 3, 50, {Color::Yellow, Color::Blue}, Frame::DoubleAcrossSingleDown, Shadow::None});
}
void OpenStatus(Console& c) { c.OpenWindow({9, 4, 6, 74, {Color::Blue, Color::Black}, Frame::Double, Shadow::None}); }
void OpenProgress(Console& c) {
  c.OpenWindow({7, 2, 3, 78, {Color::LightBlue, Color::Black}, Frame::Double, Shadow::RightAndBelow});
}

// A screen where every cell differs from its neighbours, so that any cell
// a window failed to put back shows.
void FillPattern(Console& c) {
  for (int r = 1; r <= Console::kRows; ++r) {
    std::string row;
    for (int col = 1; col <= Console::kColumns; ++col) row += static_cast<char>('!' + (r * 7 + col) % 90);
    c.WriteAt(r, 1, row, Attribute::FromByte(static_cast<uint8_t>((r + 3) % 16 + 32)));
  }
}

std::string Text(const Console& c, int row, int column, int length) {
  return c.RowText(row).substr(static_cast<size_t>(column - 1), static_cast<size_t>(length));
}

TEST(ShowCentered, StartsAtFortyLessHalfTheLengthRoundedHalfToEven) {
  struct Case {
    std::string text;
    int column;
  };
  for (const Case& t : std::vector<Case>{
           {"Making the Statistics Bulletins", 24},      // 31: 24.5 goes to 24
           {"Loading DAILY DATA LOG files!", 26},        // 29: 25.5 goes to 26
           {"[ Kaloscope Ver. 4.0 ]", 29},               // 22: 29
           {"Checking for presence of KALOSCOP.DAT", 22},  // 37: 21.5 goes to 22
           {"X", 40},                                    // 1: 39.5 goes to 40
       }) {
    Console c;
    c.ClearScreen();
    c.ShowCentered(8, t.text, kYellow);
    int length = static_cast<int>(t.text.size());
    EXPECT_EQ(Text(c, 8, t.column, length), t.text) << t.text;
    EXPECT_EQ(c.At(8, t.column - 1).ch, ' ') << t.text;
    EXPECT_EQ(c.At(8, t.column + length).ch, ' ') << t.text;
    for (int col = t.column; col < t.column + length; ++col) EXPECT_EQ(c.At(8, col).attr, 14);
    EXPECT_EQ(c.At(8, t.column - 1).attr, 7);
    EXPECT_EQ(c.CursorRow(), 1);  // the cursor does not move
    EXPECT_EQ(c.CursorColumn(), 1);
  }
}

TEST(ShowCentered, AThirtyOneCharacterTitleCoversThePreviousOneExactly) {
  Console c;
  c.ClearScreen();
  OpenProgress(c);
  c.ShowCentered(8, "Making the Statistics Bulletins", kYellow);
  c.ShowCentered(8, "   Loading This Months Users   ", kYellow);
  EXPECT_EQ(Text(c, 8, 24, 31), "   Loading This Months Users   ");
  EXPECT_EQ(c.At(8, 23).ch, ' ');
  EXPECT_EQ(c.At(8, 23).attr, 9);  // the progress window's inside
  EXPECT_EQ(c.At(8, 55).attr, 9);
}

TEST(WindowKit, BannerWindowFrameAndLeftShadow) {
  Console c;
  FillPattern(c);
  OpenBanner(c);
  // Asked for at column 1, drawn from column 2: rows 1 to 6, columns 2 to 79.
  for (int r = 1; r <= 6; ++r)
    for (int col = 2; col <= 79; ++col) EXPECT_EQ(c.At(r, col).attr, 79) << r << "," << col;
  EXPECT_EQ(c.At(1, 2).ch, 201);
  EXPECT_EQ(c.At(1, 79).ch, 187);
  EXPECT_EQ(c.At(6, 2).ch, 200);
  EXPECT_EQ(c.At(6, 79).ch, 188);
  EXPECT_EQ(c.At(1, 40).ch, 205);
  EXPECT_EQ(c.At(6, 40).ch, 205);
  EXPECT_EQ(c.At(3, 2).ch, 186);
  EXPECT_EQ(c.At(3, 79).ch, 186);
  EXPECT_EQ(Text(c, 3, 3, 76), std::string(76, ' '));
  // Shadow style 1: column 1 from the window's second row down, and row 7
  // shifted one column left; blank cells in attribute 7.
  Console before;
  FillPattern(before);
  EXPECT_EQ(c.At(1, 1).ch, before.At(1, 1).ch);
  for (int r = 2; r <= 7; ++r) EXPECT_EQ(c.At(r, 1).attr, 7) << r;
  for (int col = 1; col <= 78; ++col) {
    EXPECT_EQ(c.At(7, col).ch, ' ') << col;
    EXPECT_EQ(c.At(7, col).attr, 7) << col;
  }
  EXPECT_EQ(c.At(7, 79).ch, before.At(7, 79).ch);
  EXPECT_EQ(c.At(3, 80).ch, before.At(3, 80).ch);
  EXPECT_EQ(c.At(8, 1).ch, before.At(8, 1).ch);
}

TEST(WindowKit, ProgressWindowHasItsShadowOnTheRightAndBelow) {
  Console c;
  FillPattern(c);
  Console before;
  FillPattern(before);
  OpenProgress(c);
  EXPECT_EQ(c.At(7, 2).ch, 201);
  EXPECT_EQ(c.At(9, 79).ch, 188);
  EXPECT_EQ(c.At(8, 3).attr, 9);
  EXPECT_EQ(c.At(7, 80).ch, before.At(7, 80).ch);  // the shadow starts at the second row
  for (int r = 8; r <= 10; ++r) EXPECT_EQ(c.At(r, 80).attr, 7) << r;
  for (int col = 3; col <= 80; ++col) EXPECT_EQ(c.At(10, col).attr, 7) << col;
  EXPECT_EQ(c.At(10, 2).ch, before.At(10, 2).ch);
  EXPECT_EQ(c.At(8, 1).ch, before.At(8, 1).ch);
}

TEST(WindowKit, FrameStyleThreeHasSingleVerticalLines) {
  Console c;
  c.ClearScreen();
  OpenThankYou(c);
  EXPECT_EQ(c.At(20, 15).ch, 213);
  EXPECT_EQ(c.At(20, 64).ch, 184);
  EXPECT_EQ(c.At(22, 15).ch, 212);
  EXPECT_EQ(c.At(22, 64).ch, 190);
  EXPECT_EQ(c.At(20, 30).ch, 205);
  EXPECT_EQ(c.At(21, 15).ch, 179);
  EXPECT_EQ(c.At(21, 64).ch, 179);
  EXPECT_EQ(c.At(21, 40).attr, 30);
  EXPECT_EQ(c.At(21, 65).attr, 7);  // no shadow
  EXPECT_EQ(c.At(23, 16).attr, 7);
}

TEST(WindowKit, ClosingInReverseOrderPutsBackEveryCell) {
  Console c;
  FillPattern(c);
  const std::string original = c.Dump();

  OpenBanner(c);
  const std::string withBanner = c.Dump();
  OpenThankYou(c);
  const std::string withThankYou = c.Dump();
  OpenStatus(c);
  EXPECT_EQ(c.OpenWindows(), 3);
  c.WriteAt(11, 10, "written inside the status window", kYellow);

  c.CloseWindow();
  EXPECT_EQ(c.Dump(), withThankYou);
  c.CloseWindow();
  EXPECT_EQ(c.Dump(), withBanner);
  OpenProgress(c);  // overlaps the banner's shadow row
  c.CloseWindow();
  EXPECT_EQ(c.Dump(), withBanner);
  c.CloseWindow();
  EXPECT_EQ(c.Dump(), original);
  EXPECT_EQ(c.OpenWindows(), 0);

  c.CloseWindow();  // none open: nothing happens
  EXPECT_EQ(c.Dump(), original);
}

TEST(WindowKit, AWindowThatDoesNotFitIsRefused) {
  Console c;
  FillPattern(c);
  const std::string original = c.Dump();
  c.OpenWindow({24, 10, 5, 20, kOnRed, Frame::Double, Shadow::None});  // below the last row
  c.OpenWindow({3, 70, 4, 20, kOnRed, Frame::Double, Shadow::None});   // past the last column
  EXPECT_EQ(c.OpenWindows(), 0);
  EXPECT_EQ(c.Dump(), original);
}

// The screen of a run after its scan: the banner, the scan's caller line on
// row 9, text in the text area; then the progress window over row 9.
Console ScreenAfterScan() {
  Console c;
  c.ClearScreen();
  c.HideCursor();
  OpenBanner(c);
  c.ShowCentered(1, "[ Kaloscope Ver. 4.0 ]", kOnRed);
  c.SetTextArea(10, 22);
  c.SetColor(kOnBlue);
  c.WriteAt(9, 2, " Caller # 1234  JOHN DOE   12:34  06-01-93  2400 Bps", kOnBlue);
  for (int i = 1; i <= 5; ++i) c.PrintLine("      event line " + std::to_string(i), Echo::No);
  return c;
}

TEST(TextArea, ClearingItLeavesBannerProgressWindowAndRowNineAlone) {
  Console c = ScreenAfterScan();
  c.SetColor({Color::White, Color::Black});
  c.ClearTextArea();
  c.ShowCentered(8, "Making the Statistics Bulletins", kYellow);
  OpenProgress(c);
  c.ShowCentered(8, "Making the Statistics Bulletins", kYellow);
  c.PrintLine("......", Echo::No);
  const std::string rowsOneToNine = [&] {
    std::string s;
    for (int r = 1; r <= 9; ++r) s += c.RowText(r);
    return s;
  }();
  std::vector<uint8_t> attrs;
  for (int r = 1; r <= 9; ++r)
    for (int col = 1; col <= 80; ++col) attrs.push_back(c.At(r, col).attr);

  c.SetColor(kOnBlue);
  c.ClearTextArea();
  std::string after;
  for (int r = 1; r <= 9; ++r) after += c.RowText(r);
  EXPECT_EQ(after, rowsOneToNine);
  size_t i = 0;
  for (int r = 1; r <= 9; ++r)
    for (int col = 1; col <= 80; ++col) EXPECT_EQ(c.At(r, col).attr, attrs[i++]) << r << "," << col;
  for (int r = 10; r <= 22; ++r) {
    EXPECT_EQ(c.RowText(r), std::string(80, ' ')) << r;
    EXPECT_EQ(c.At(r, 5).attr / 16, 1) << r;  // blank in the current background
  }
  EXPECT_EQ(c.CursorRow(), 10);
  EXPECT_EQ(c.CursorColumn(), 1);
}

// Clearing the text area blanks every cell of it, whatever was written
// there since the last clearing and by whatever means (clearing an area
// still blank may leave its cells as they are).
TEST(TextArea, ClearingBlanksWhateverWasWrittenThere) {
  Console c;
  c.ClearScreen();
  c.SetTextArea(10, 22);
  uint32_t seed = 17;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % n);
  };
  for (int round = 0; round < 3000; ++round) {
    switch (next(8)) {
      case 0:
        c.WriteAt(next(27), next(82), "written", {Color::Yellow, Color::Blue});
        break;
      case 1:
        c.PrintLine(std::string(static_cast<size_t>(next(100)), 'x'), Echo::No);
        break;
      case 2:
        c.OpenWindow({next(25) + 1, next(70) + 1, 3, 10, {Color::LightBlue, Color::Black}, Frame::Double,
                      static_cast<Shadow>(next(3))});
        break;
      case 3:
        c.CloseWindow();
        break;
      case 4:
        c.SetColor({static_cast<Color>(next(16)), static_cast<Color>(next(8))});
        break;
      case 5:
        c.Dot();
        break;
      default: {
        c.ClearTextArea();
        const uint8_t attr = static_cast<uint8_t>(c.CurrentColor().Byte() & 0x70) | 7;
        for (int r = 10; r <= 22; ++r) {
          for (int col = 1; col <= 80; ++col) {
            ASSERT_EQ(c.At(r, col).ch, ' ') << round << " " << r << "," << col;
            ASSERT_EQ(c.At(r, col).attr, attr) << round << " " << r << "," << col;
          }
        }
      }
    }
  }
}

// A listener that watches the screen: with it no line ever waits.
struct Watching : ConsoleListener {
  bool WatchesScreen() const override { return true; }
};

// Lines and dots shown while nobody watches may wait and be dropped at the
// next clearing; whatever comes between, the screen, the cursor and the
// colour end as on a watched screen, where every line and dot is written
// at once.
TEST(TextArea, LinesThatWaitEndAsIfWrittenAtOnce) {
  Console waiting, plain;
  Watching watching;
  plain.SetListener(&watching);
  uint32_t seed = 5;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % n);
  };
  for (Console* c : {&waiting, &plain}) {
    c->ClearScreen();
    c->SetTextArea(10, 22);
  }
  for (int round = 0; round < 4000; ++round) {
    const int what = next(12);
    const int a = next(90), b = next(32);
    const std::string text(static_cast<size_t>(next(85)), static_cast<char>('a' + round % 26));
    for (Console* c : {&waiting, &plain}) {
      switch (what) {
        case 0:
          c->WriteAt(a % 27, a, "direct", {Color::Yellow, Color::Blue});
          break;
        case 1:
          c->ClearTextArea();
          break;
        case 2:  // a bulletin's or a sort's dots, up to four rows of them
          for (int k = a < 45 ? 1 : 4 * a; k > 0; --k) c->Dot();
          break;
        case 3:
          c->Tab(a % 82);
          break;
        case 4:
          c->SetColor({static_cast<Color>(b % 16), static_cast<Color>(b % 8)});
          break;
        case 5:
          c->WriteAtCursor("12", Attribute::OfForegroundNumber(b % 16));
          break;
        case 6:
          c->PrintLine(text, Echo::No);
          break;
        default:  // the lines of a scan
          c->ShowLine(7, Attribute::OfForegroundNumber(b), text);
      }
    }
    if (round % 97 == 0 || round == 3999) {
      waiting.WriteWaitingLines();
      ASSERT_EQ(waiting.Dump(), plain.Dump()) << round;
      ASSERT_EQ(waiting.CursorRow(), plain.CursorRow()) << round;
      ASSERT_EQ(waiting.CursorColumn(), plain.CursorColumn()) << round;
      ASSERT_EQ(waiting.CurrentColor(), plain.CurrentColor()) << round;
    }
  }
}

TEST(TextArea, TheScreenIsNotReadWhileLinesWait) {
  Console c;
  c.SetTextArea(10, 22);
  c.ShowLine(7, {Color::Yellow, Color::Black}, "a line of the log");
  EXPECT_THROW(c.Dump(), std::logic_error);
  EXPECT_THROW(c.CursorRow(), std::logic_error);
  c.WriteWaitingLines();
  EXPECT_EQ(Text(c, 10, 7, 17), "a line of the log");
  EXPECT_EQ(c.CursorRow(), 11);
  for (int k = 0; k < 82; ++k) c.Dot();
  EXPECT_THROW(c.CursorColumn(), std::logic_error);
  c.WriteWaitingLines();
  EXPECT_EQ(c.RowText(11), std::string(80, '.'));
  EXPECT_EQ(Text(c, 12, 1, 3), ".. ");
  EXPECT_EQ(c.CursorColumn(), 3);
}

TEST(TextArea, ClosingTheProgressWindowBringsBackTheCallerLine) {
  Console c = ScreenAfterScan();
  const std::string callerLine = c.RowText(9);
  c.SetColor({Color::White, Color::Black});
  c.ClearTextArea();
  OpenProgress(c);
  EXPECT_NE(c.RowText(9), callerLine);
  c.ShowCentered(8, "Making the Statistics Bulletins", kYellow);
  c.CloseWindow();
  EXPECT_EQ(c.RowText(9), callerLine);
  EXPECT_EQ(c.At(9, 3).attr, 31);
  EXPECT_EQ(c.At(8, 30).attr, 7);
}

TEST(TextArea, OutputScrollsOnlyRowsTenToTwentyTwo) {
  Console c;
  c.ClearScreen();
  c.WriteAt(9, 1, "row nine", kOnBlue);
  c.WriteAt(23, 1, "row twenty-three", kOnBlue);
  c.SetTextArea(10, 22);
  c.SetColor(kOnBlue);
  c.ClearTextArea();
  for (int i = 1; i <= 15; ++i) c.PrintLine("line " + std::to_string(i), Echo::No);
  // 15 lines in 13 rows: the first three scrolled away (the last line end
  // leaves an empty row 22).
  EXPECT_EQ(Text(c, 10, 1, 6), "line 4");
  EXPECT_EQ(Text(c, 21, 1, 7), "line 15");
  EXPECT_EQ(c.RowText(22), std::string(80, ' '));
  EXPECT_EQ(c.At(10, 1).attr, 31);
  EXPECT_EQ(Text(c, 9, 1, 8), "row nine");
  EXPECT_EQ(Text(c, 23, 1, 16), "row twenty-three");
  EXPECT_EQ(c.CursorRow(), 22);
}

TEST(TextArea, LongTextWrapsAtColumnEighty) {
  Console c;
  c.ClearScreen();
  c.SetTextArea(10, 22);
  c.ClearTextArea();
  c.Print(std::string(79, 'a'), Echo::No);
  c.Print("bcd", Echo::No);
  EXPECT_EQ(c.At(10, 80).ch, 'b');
  EXPECT_EQ(Text(c, 11, 1, 2), "cd");
  EXPECT_EQ(c.CursorRow(), 11);
  EXPECT_EQ(c.CursorColumn(), 3);
}

TEST(TextArea, TabMovesForwardOrStartsANewLineFirst) {
  Console c;
  c.ClearScreen();
  c.SetTextArea(10, 22);
  c.ClearTextArea();
  c.Print("abc", Echo::No);
  c.Tab(7);
  EXPECT_EQ(c.CursorRow(), 10);
  EXPECT_EQ(c.CursorColumn(), 7);
  c.Print("Searching", Echo::No);  // the cursor is now at column 16
  c.Tab(7);
  EXPECT_EQ(c.CursorRow(), 11);
  EXPECT_EQ(c.CursorColumn(), 7);
  c.Tab(7);  // already there: nothing
  EXPECT_EQ(c.CursorRow(), 11);
  EXPECT_EQ(c.CursorColumn(), 7);
}

TEST(TextArea, TextColourAndBlinking) {
  Console c;
  c.SetColor(kOnBlue);
  EXPECT_EQ(c.CurrentColor().Byte(), 31);
  c.SetColor(Attribute::OfForegroundNumber(17));  // blinking blue
  EXPECT_EQ(c.CurrentColor().Byte(), 128 + 1);
  c.SetColor(Attribute::OfForegroundNumber(28));  // blinking light red
  EXPECT_EQ(c.CurrentColor().Byte(), 128 + 12);
  EXPECT_EQ(Attribute(Color::LightRed, Color::Black, Blink::Yes).Byte(), 128 + 12);
}

struct Recorder : ConsoleListener {
  std::vector<std::string> messages;
  void Message(std::string_view line) override { messages.emplace_back(line); }
};

TEST(Echo, OnlyShownTextsAndEchoedLinesReachTheFrontEnd) {
  Console c;
  Recorder r;
  c.SetListener(&r);
  c.ClearScreen();
  c.SetTextArea(10, 22);
  c.ShowCentered(8, "Making the Statistics Bulletins", kYellow);
  c.PrintLine("      JOHN DOE off at 12:58:07", Echo::No);  // a callers-log line
  c.Dot();
  c.Dot();
  c.PrintLine();
  c.Print("Month ", Echo::Yes);
  c.PrintLine("Change Detected");
  c.Print("Name", Echo::Yes);
  c.Tab(8);
  c.Print("Value", Echo::Yes);
  c.Tab(3);  // past column 3: the line ends
  c.Print("pending", Echo::Yes);
  c.FlushMessage();
  c.WriteAt(9, 2, "direct write", kOnBlue);
  // The empty line after the dots is an echoed line too (a plain front end
  // leaves it out).
  EXPECT_EQ(r.messages, (std::vector<std::string>{"Making the Statistics Bulletins", "",
                                                  "Month Change Detected", "Name   Value",
                                                  "pending"}));
}

TEST(Dump, RowsOfCharactersThenRowsOfAttributes) {
  Console c;
  c.ClearScreen();
  c.WriteAt(1, 1, "\xC9Hi", kOnRed);
  std::string d = c.Dump();
  EXPECT_EQ(d.size(), 25u * 82 + 25u * 162);
  EXPECT_EQ(d.substr(0, 3), "\xC9Hi");
  EXPECT_EQ(d.substr(80, 2), "\r\n");
  EXPECT_EQ(d.substr(25 * 82, 8), "4F4F4F07");
}

}  // namespace
}  // namespace kalo
