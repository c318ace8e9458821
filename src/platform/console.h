// The 80 x 25 colour text screen of the PC, kept as cells in memory: the
// window kit, direct writes, and ordinary console output that scrolls
// inside the text area. A front end (ConsoleListener) shows it: drawn on a
// terminal, or as plain lines elsewhere.
//
// On a screen nobody watches, the lines shown with ShowLine wait instead
// of being written: a scan shows every line of the log, and the next call
// blanks the text area before anything looks at them, so most are dropped
// unwritten (and a text area still blank is not blanked again). Every
// operation that changes the screen first writes the lines that wait, so
// the screen ends as if every line had been written; the readers (At,
// RowText, Dump, the cursor) read the cells as they are and refuse while
// lines wait: whoever reads a screen that nobody watches calls
// WriteWaitingLines first. Measured with bench/mechanisms.py (processor
// time, best of 9 and of 11 in two invocations): a first run over the
// benchmark month of 200,000 calls took 15 to 18 % more without the waiting
// lines (168 against 142 ms) and 4 to 8 % more without the blank area kept
// (153 ms); the month of 20,000 new users 4 to 12 % and 2 to 5 % more.
//
// The progress dots wait the same way, as a count: the bulletins and the
// sorts write one per line and per range (some 100,000 in a run over the
// benchmark month's 20,000 users), and they are written as one run of
// dots when anything else comes, or dropped unwritten when the text area
// is cleared first. Measured on a run that finds 100 new calls at the end
// of the benchmark month (100,000 dots): they took 6.9 million
// instructions written one by one, 1.2 million waiting (callgrind).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kalo {

// The 16 colours of the PC's text screen, by their numbers; a background
// is one of the first eight.
enum class Color : uint8_t {
  Black,
  Blue,
  Green,
  Cyan,
  Red,
  Magenta,
  Brown,
  LightGrey,
  DarkGrey,
  LightBlue,
  LightGreen,
  LightCyan,
  LightRed,
  LightMagenta,
  Yellow,
  White,
};

enum class Blink { No, Yes };

// A cell's colours in one byte: background * 16 + foreground, 128 added
// when the foreground blinks.
class Attribute {
 public:
  constexpr Attribute(Color foreground, Color background, Blink blink = Blink::No)
      : byte_(static_cast<uint8_t>((blink == Blink::Yes ? 128 : 0) + (static_cast<int>(background) & 7) * 16 +
                                   static_cast<int>(foreground))) {}
  // Any byte, as a cell holds it.
  static constexpr Attribute FromByte(uint8_t byte) { return Attribute(byte); }
  // A foreground numbered as ordinary output numbers it (0 to 15, or 16 to
  // 31 for colour n - 16 blinking), on black.
  static constexpr Attribute OfForegroundNumber(int n) {
    return Attribute(static_cast<Color>(n & 15), Color::Black, n >= 16 ? Blink::Yes : Blink::No);
  }

  constexpr uint8_t Byte() const { return byte_; }
  constexpr Color Background() const { return static_cast<Color>((byte_ >> 4) & 7); }
  friend constexpr bool operator==(Attribute, Attribute) = default;

 private:
  explicit constexpr Attribute(uint8_t byte) : byte_(byte) {}
  uint8_t byte_;
};

// The lines of a window's frame: all double, or double across and single
// down the sides.
enum class Frame { Double, DoubleAcrossSingleDown };
// A window's shadow: blank cells in light grey on black one column wide
// beside the window (from its second row down) and one row high below it.
enum class Shadow { None, LeftAndBelow, RightAndBelow };

// A framed window of the window kit. Rows and columns are counted from 1;
// the height and width include the frame; a window asked for at column 1
// is drawn from column 2. Its inside is blank and, like its frame, in
// `attribute`.
struct Window {
  int top;
  int left;
  int height;
  int width;
  Attribute attribute;
  Frame frame;
  Shadow shadow;
};

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
};

class Console;

// What a front end hears of the console.
class ConsoleListener {
 public:
  virtual ~ConsoleListener() = default;
  // Some cells changed; heard only by a listener that watches the screen.
  virtual void ScreenChanged(const Console&) {}
  // True for a listener that shows the cells (ScreenChanged is then called
  // after every change, and no line ever waits); a listener of messages
  // alone costs a scan nothing.
  virtual bool WatchesScreen() const { return false; }
  // A message line: a text shown with ShowCentered, or a completed line of
  // ordinary output that was printed with echo on. Not the progress dots.
  virtual void Message(std::string_view) {}
};

enum class Echo { Yes, No };

class Console {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  Console();
  void SetListener(ConsoleListener* listener) {
    WriteWaitingLines();
    listener_ = listener;
    watcher_ = listener && listener->WatchesScreen() ? listener : nullptr;
  }

  // Writes the lines and the dots that wait (see above), leaving the
  // current colour as the last of the lines set it.
  void WriteWaitingLines();
  // True when a listener shows the cells as they change.
  bool Watched() const { return watcher_ != nullptr; }

  // Cell at row, column (both from 1); a blank cell off the screen.
  Cell At(int row, int column) const;
  // The text of one row (80 characters).
  std::string RowText(int row) const;

  void ClearScreen();
  void HideCursor() { cursorHidden_ = true; }
  bool CursorHidden() const { return cursorHidden_; }

  // The colour of ordinary output and of the blanks that clear the text
  // area (light grey on its background).
  void SetColor(Attribute color);
  Attribute CurrentColor() const { return color_; }

  // Ordinary output scrolls inside rows top to bottom.
  void SetTextArea(int top, int bottom);
  int TextAreaTop() const { return top_; }
  int TextAreaBottom() const { return bottom_; }
  // Blanks the text area in the current background; cursor to its first row, column 1.
  void ClearTextArea();

  // Text at the cursor in the current colour; PrintLine adds a line end.
  void Print(std::string_view text, Echo echo = Echo::Yes);
  void PrintLine(std::string_view text = {}, Echo echo = Echo::Yes);
  // A line shown as `text` in the cells and heard by the listener as
  // `message`: plain lines have room for what the 80 columns have not (a
  // file's full name).
  void PrintLine(std::string_view text, std::string_view message);
  // Moves the cursor forward to `column` of the current line (a line end
  // first when it is already past it).
  void Tab(int column);
  // One progress "." at the cursor, without a line end. On a screen
  // nobody watches it may wait (see above).
  void Dot();
  // Hands the listener the echoed text of a line that has no line end yet
  // (at the end of a run, so that nothing echoed is lost).
  void FlushMessage();
  // A line of the text area that is not echoed: the current colour set to
  // `color`, blanks up to `column` (a line end first when the cursor is
  // past it), then `text` and a line end. On a screen nobody watches it
  // may wait (see above).
  void ShowLine(int column, Attribute color, std::string_view text);

  int CursorRow() const {
    RefuseWhileLinesWait();
    return row_;
  }
  int CursorColumn() const {
    RefuseWhileLinesWait();
    return column_;
  }

  // Text straight into the cells from row, column in `attr`; the cursor
  // does not move and nothing scrolls. Cells off the screen are dropped.
  void WriteAt(int row, int column, std::string_view text, Attribute attr);
  // WriteAt where the cursor is, after the lines that wait.
  void WriteAtCursor(std::string_view text, Attribute attr);
  // WriteAt at column 40 - length / 2 (halves to even).
  void ShowCentered(int row, std::string_view text, Attribute attr);

  // Saves what the window and its shadow cover, then draws it; it becomes
  // the top window. A window that does not fit on the screen is not drawn.
  void OpenWindow(const Window& window);
  // Closes the top window and puts back what it covered; nothing when none.
  void CloseWindow();
  int OpenWindows() const { return static_cast<int>(windows_.size()); }

  // 25 lines of 80 characters, then 25 lines of 160 hex digits (each
  // cell's attribute), each line ended by CR LF.
  std::string Dump() const;

 private:
  struct SavedWindow {
    int top, left, bottom, right;
    std::vector<Cell> cells;
  };
  // Index of a cell on the screen, or -1 off it.
  static int IndexOf(int row, int column);
  Cell CellAt(int row, int column) const;
  void Set(int row, int column, Cell cell);
  // `n` cells from `index` on: the characters of `text` (or blanks when
  // null), all in `attr`.
  void Fill(int index, const char* text, size_t n, uint8_t attr);
  void PutChar(uint8_t ch);
  // PutChar for each character of `text`, a row's part at a time.
  void PutText(std::string_view text);
  void NewLine();
  void ScrollTextArea();
  void Changed();
  // Blanks in the current colour up to `column` (a line end first when
  // the cursor is past it); true when it took a line end.
  bool TabTo(int column);
  // The attribute of the blanks that clear the text area.
  uint8_t ClearingAttribute() const;
  // Reading the cells while lines or dots wait would read a screen that is
  // not yet what was shown: a mistake of the reader, thrown as a
  // logic_error.
  void RefuseWhileLinesWait() const;
  // Writes the dots that wait, as one run.
  void WriteWaitingDots();

  // The lines that wait: the first `waiting_` of `waitingLines_`, each in
  // room of its own (a line longer than a row does not wait). Copied there
  // rather than into a string per line, the lines of a first run over the
  // month of 20,000 new users cost 30 million fewer instructions (1,056
  // against 1,026 million on the scan's thread, callgrind).
  struct WaitingLine {
    int column = 0;
    Attribute color{Color::LightGrey, Color::Black};
    uint8_t size = 0;
    char text[kColumns];
  };
  static constexpr size_t kMostWaiting = 64;
  std::array<WaitingLine, kMostWaiting> waitingLines_;
  size_t waiting_ = 0;
  // The dots that wait. Lines and dots never wait together: a dot writes
  // the lines that wait before it, a line the dots.
  size_t waitingDots_ = 0;

  // The characters and the attributes in two planes, row after row, so
  // that a run of text is one copy and its colour one fill.
  std::vector<uint8_t> chars_;
  std::vector<uint8_t> attrs_;
  std::vector<SavedWindow> windows_;
  ConsoleListener* listener_ = nullptr;
  ConsoleListener* watcher_ = nullptr;  // listener_ when it watches the screen
  int row_ = 1, column_ = 1;
  int top_ = 1, bottom_ = kRows;
  Attribute color_{Color::LightGrey, Color::Black};
  // The attribute of the blanks that alone fill the text area since it was
  // last cleared; -1 when anything may have been written there since.
  int blankAreaAttr_ = -1;
  bool cursorHidden_ = false;
  std::string pendingMessage_;
  bool pendingEcho_ = false;
};

}  // namespace kalo
