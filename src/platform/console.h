// The 80 x 25 colour text screen of the PC, kept as cells in memory: the
// window kit, direct writes, and ordinary console output that scrolls
// inside the text area. A front end (ConsoleListener) shows it: drawn on a
// terminal, or as plain lines elsewhere.
//
// On a screen nobody watches, the lines shown with ShowLine wait instead
// of being written: a scan shows every line of the log, and the next call
// blanks the text area before anything looks at them, so most are dropped
// unwritten. Whatever reads or changes the screen first writes the lines
// that wait, so the screen always reads as if every line had been written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kalo {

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
  // after every change); a listener of messages alone costs a scan nothing.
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

  // Cell at row, column (both from 1); a blank cell off the screen.
  Cell At(int row, int column) const;
  // The text of one row (80 characters).
  std::string RowText(int row) const;

  void ClearScreen();
  void HideCursor() { cursorHidden_ = true; }
  bool CursorHidden() const { return cursorHidden_; }

  // Foreground 0 to 15 (16 to 31: colour n - 16 blinking), background 0 to 7.
  void SetColor(int foreground, int background);
  int CurrentAttribute() const;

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
  // One progress "." at the cursor, without a line end.
  void Dot();
  // Hands the listener the echoed text of a line that has no line end yet
  // (at the end of a run, so that nothing echoed is lost).
  void FlushMessage();
  // A line of the text area that is not echoed: the colour `foreground` on
  // black, blanks up to `column` (a line end first when the cursor is past
  // it), then `text` and a line end. On a screen nobody watches it may
  // wait (see above).
  void ShowLine(int column, int foreground, std::string_view text);

  int CursorRow() const {
    WriteWaitingLines();
    return row_;
  }
  int CursorColumn() const {
    WriteWaitingLines();
    return column_;
  }

  // Text straight into the cells from row, column in `attr`; the cursor
  // does not move and nothing scrolls. Cells off the screen are dropped.
  void WriteAt(int row, int column, std::string_view text, int attr);
  // WriteAt at column 40 - length / 2 (halves to even).
  void ShowCentered(int row, std::string_view text, int attr);

  // The window kit. Frame style 2 double lines, 3 double horizontal and
  // single vertical; shadow 0 none, 1 left and below, 2 right and below.
  void OpenWindow(int top, int left, int height, int width, int attr, int frame, int shadow,
                  int speed);
  // Closes the top window and puts back what it covered; nothing when none.
  void CloseWindow(int speed);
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
  void Set(int row, int column, Cell cell) const;
  // `n` cells from `index` on: the characters of `text` (or blanks when
  // null), all in `attr`.
  void Fill(int index, const char* text, size_t n, uint8_t attr) const;
  void PutChar(uint8_t ch);
  // PutChar for each character of `text`, a row's part at a time.
  void PutText(std::string_view text) const;
  void NewLine() const;
  void ScrollTextArea() const;
  void Changed();
  // Blanks in the current colour up to `column` (a line end first when
  // the cursor is past it); true when it took a line end.
  bool TabTo(int column) const;
  // Writes the lines that wait, in order, leaving the current colour as it
  // is. Const because the screen reads the same before and after.
  void WriteWaitingLines() const;

  // The lines that wait: the first `waiting_` of `waitingLines_` (kept with
  // the room of their texts, for reuse).
  struct WaitingLine {
    int column;
    int foreground;
    std::string text;
  };
  static constexpr size_t kMostWaiting = 64;
  mutable std::vector<WaitingLine> waitingLines_;
  mutable size_t waiting_ = 0;

  // The characters and the attributes in two planes, row after row, so
  // that a run of text is one copy and its colour one fill.
  // (Mutable: the waiting lines are written into them from const readers.)
  mutable std::vector<uint8_t> chars_;
  mutable std::vector<uint8_t> attrs_;
  std::vector<SavedWindow> windows_;
  ConsoleListener* listener_ = nullptr;
  ConsoleListener* watcher_ = nullptr;  // listener_ when it watches the screen
  mutable int row_ = 1, column_ = 1;
  int top_ = 1, bottom_ = kRows;
  mutable int foreground_ = 7, background_ = 0;
  // The attribute of the blanks that alone fill the text area since it was
  // last cleared; -1 when anything may have been written there since.
  mutable int blankAreaAttr_ = -1;
  bool cursorHidden_ = false;
  std::string pendingMessage_;
  bool pendingEcho_ = false;
};

}  // namespace kalo
