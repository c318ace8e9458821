/*
 * Keeps a text screen as two arrays, character codes and colour attributes, and draws into them at
 * a cursor that scrolls within a text area, or at given places. With no watcher set, ShowLine and
 * Dot may only queue their output. Methods that depend on the cursor, the colour or the text area
 * write the queue first, so that the screen ends as if nothing had waited. Echoed text is gathered
 * until its line ends and then goes to the listener as one message. Windows save the cells they
 * cover on a stack and put them back when closed.
 */
#include "platform/console.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "text/number_text.h"

namespace kalo {

namespace {
// Character codes of a frame: the four corners (top left, top right, bottom left, bottom right),
// then the horizontal and the vertical edge.
struct FrameChars {
  uint8_t tl, tr, bl, br, h, v;
};

FrameChars FrameOf(Frame frame) {
  if (frame == Frame::DoubleAcrossSingleDown) return {213, 184, 212, 190, 205, 179};
  return {201, 187, 200, 188, 205, 186};
}

constexpr size_t kCells = static_cast<size_t>(Console::kRows) * Console::kColumns;
constexpr uint8_t kShadowAttr = Attribute(Color::LightGrey, Color::Black).Byte();
}  // namespace

Console::Console() : chars_(kCells, ' '), attrs_(kCells, 7) {}

// Cells lie row by row, so row 2, column 3 is index kColumns + 2. A place off the screen gives -1,
// which callers must test before using it as an index.
int Console::IndexOf(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return -1;
  return (row - 1) * kColumns + (column - 1);
}

// The reading methods are const and cannot write the queue themselves, so they throw instead of
// returning cells that are out of date.
void Console::RefuseWhileLinesWait() const {
  if (waiting_ != 0 || waitingDots_ != 0) throw std::logic_error("the console was read while lines wait to be written");
}

Cell Console::CellAt(int row, int column) const {
  int i = IndexOf(row, column);
  if (i < 0) return Cell{};
  return Cell{chars_[static_cast<size_t>(i)], attrs_[static_cast<size_t>(i)]};
}

Cell Console::At(int row, int column) const {
  RefuseWhileLinesWait();
  return CellAt(row, column);
}

void Console::Set(int row, int column, Cell cell) {
  int i = IndexOf(row, column);
  if (i < 0) return;
  // -1 equals no attribute byte, so the next ClearTextArea fills the area again instead of taking
  // it as still blank.
  if (row >= top_ && row <= bottom_) blankAreaAttr_ = -1;
  chars_[static_cast<size_t>(i)] = cell.ch;
  attrs_[static_cast<size_t>(i)] = cell.attr;
}

// Writes n cells in one run, which may go on into the following rows; a null text writes blanks.
// Nothing is clipped here: index and n must already lie within the screen.
void Console::Fill(int index, const char* text, size_t n, uint8_t attr) {
  size_t i = static_cast<size_t>(index);
  // True when the run overlaps the text area, both taken as ranges whose end is excluded.
  if (i < static_cast<size_t>(bottom_ * kColumns) && i + n > static_cast<size_t>((top_ - 1) * kColumns)) {
    blankAreaAttr_ = -1;
  }
  if (text) {
    std::memcpy(&chars_[i], text, n);
  } else {
    std::memset(&chars_[i], ' ', n);
  }
  std::memset(&attrs_[i], attr, n);
}

std::string Console::RowText(int row) const {
  RefuseWhileLinesWait();
  std::string out;
  for (int c = 1; c <= kColumns; ++c) out += static_cast<char>(CellAt(row, c).ch);
  return out;
}

void Console::Changed() {
  if (watcher_) watcher_->ScreenChanged(*this);
}

// Cleared cells keep the current background but get a light grey foreground, whatever the text
// colour is.
uint8_t Console::ClearingAttribute() const { return Attribute(Color::LightGrey, color_.Background()).Byte(); }

void Console::ClearScreen() {
  WriteWaitingLines();
  Fill(0, nullptr, kCells, ClearingAttribute());
  // Row 1 may lie above the text area; ShowLine then starts no queue until the cursor is back
  // inside.
  row_ = column_ = 1;
  Changed();
}

void Console::SetColor(Attribute color) {
  // Waiting dots hold no colour of their own and are drawn in color_, so they must be written
  // before it changes.
  WriteWaitingLines();
  color_ = color;
}

void Console::SetTextArea(int top, int bottom) {
  // What waits has to scroll within the old area, so it is written before the bounds move.
  WriteWaitingLines();
  top_ = std::clamp(top, 1, kRows);
  // A bottom above the top is raised to it, so the area has at least one row.
  bottom_ = std::clamp(bottom, top_, kRows);
  blankAreaAttr_ = -1;
  if (row_ < top_ || row_ > bottom_) {
    row_ = top_;
    column_ = 1;
  }
}

void Console::ClearTextArea() {
  // Lines and dots that wait would be blanked at once: they are dropped
  // unwritten. (ShowLine already set the current colour, the last one's;
  // what they would have written stays inside the text area.)
  waiting_ = 0;
  waitingDots_ = 0;
  const uint8_t attr = ClearingAttribute();
  // The rows of the text area are whole rows, one block of cells; an area
  // still blank from the last clearing in the same colour stays as it is.
  if (blankAreaAttr_ != attr) {
    Fill((top_ - 1) * kColumns, nullptr, static_cast<size_t>((bottom_ - top_ + 1) * kColumns), attr);
    blankAreaAttr_ = attr;
  }
  row_ = top_;
  column_ = 1;
  Changed();
}

void Console::ScrollTextArea() {
  size_t first = static_cast<size_t>((top_ - 1) * kColumns);
  size_t last = static_cast<size_t>(bottom_ * kColumns);
  // Source and destination overlap by all but one row, which memmove allows and memcpy does not.
  std::memmove(&chars_[first], &chars_[first + kColumns], last - first - kColumns);
  std::memmove(&attrs_[first], &attrs_[first + kColumns], last - first - kColumns);
  Fill(static_cast<int>(last) - kColumns, nullptr, kColumns, ClearingAttribute());
}

// On the area's last row, or below it, the cursor is put on that row and the area scrolls; above
// it the cursor just moves down.
void Console::NewLine() {
  column_ = 1;
  if (row_ >= bottom_) {
    row_ = bottom_;
    ScrollTextArea();
  } else {
    ++row_;
  }
}

void Console::PutChar(uint8_t ch) {
  // The wrap is put off until another character comes: after the last column is written, column_
  // is kColumns + 1. A text that exactly fills the row and is followed by NewLine therefore leaves
  // no empty row behind.
  if (column_ > kColumns) NewLine();
  Set(row_, column_, Cell{ch, color_.Byte()});
  ++column_;
}

void Console::PutText(std::string_view text) {
  const uint8_t attr = color_.Byte();
  size_t i = 0;
  while (i < text.size()) {
    if (column_ > kColumns) NewLine();
    // Each run ends with the row or the text: from column kColumns - 4, a text of 12 puts 5
    // characters on this row and 7 on the next.
    size_t n = std::min(static_cast<size_t>(kColumns - column_ + 1), text.size() - i);
    int at = IndexOf(row_, column_);
    if (at >= 0) Fill(at, text.data() + i, n, attr);
    column_ += static_cast<int>(n);
    i += n;
  }
}

void Console::Print(std::string_view text, Echo echo) {
  WriteWaitingLines();
  PutText(text);
  if (echo == Echo::Yes) {
    pendingMessage_ += text;
    pendingEcho_ = true;
  }
  Changed();
}

void Console::PrintLine(std::string_view text, Echo echo) {
  WriteWaitingLines();
  PutText(text);
  NewLine();
  if (echo == Echo::Yes) {
    pendingMessage_ += text;
    pendingEcho_ = true;
  }
  // This also runs with Echo::No: text echoed by earlier Print calls is then handed over without
  // this line's text.
  FlushMessage();
  Changed();
}

// The screen shows `text` while the listener gets `message`, after any echoed text that was still
// pending.
void Console::PrintLine(std::string_view text, std::string_view message) {
  PrintLine(text, Echo::No);
  if (listener_) listener_->Message(message);
}

void Console::FlushMessage() {
  // The flag is kept apart from the text so that an echoed empty line still reaches the listener,
  // as an empty message.
  if (pendingEcho_ && listener_) listener_->Message(pendingMessage_);
  pendingMessage_.clear();
  pendingEcho_ = false;
}

// Blanks are written up to, but not including, `column`. A cursor already past it goes to the next
// row first, and the result is then true; a cursor exactly on it stays.
bool Console::TabTo(int column) {
  const bool newLine = column_ > column;
  if (newLine) NewLine();
  // The blanks up to `column` (never past the row end) in one run.
  int end = std::min(column, kColumns + 1);
  if (column_ < end) {
    int n = end - column_;
    int at = IndexOf(row_, column_);
    if (at >= 0) Fill(at, nullptr, static_cast<size_t>(n), color_.Byte());
    column_ = end;
  }
  return newLine;
}

void Console::Tab(int column) {
  WriteWaitingLines();
  const int from = column_;
  // A tab that changes rows ends the pending message, and its blanks are left out of it; on the
  // same row the blanks join the message.
  if (TabTo(column)) {
    FlushMessage();
  } else if (pendingEcho_ && column_ > from) {
    pendingMessage_.append(static_cast<size_t>(column_ - from), ' ');
  }
  Changed();
}

void Console::ShowLine(int column, Attribute color, std::string_view text) {
  // A line may wait only on a screen nobody watches, from a cursor inside
  // the text area (so that it changes nothing outside it) and with no
  // echoed text pending (which its line end would hand over).
  if (waitingDots_ != 0) WriteWaitingDots();
  // Once a line waits, the checks made for the first one serve for those after it, since a line
  // end leaves the cursor inside the text area.
  const bool mayWait = waiting_ > 0 || (!watcher_ && !pendingEcho_ && row_ >= top_ && row_ <= bottom_);
  if (mayWait && text.size() <= sizeof(WaitingLine::text)) {
    if (waiting_ == kMostWaiting) WriteWaitingLines();
    color_ = color;
    WaitingLine& line = waitingLines_[waiting_++];
    line.column = column;
    line.color = color;
    line.size = static_cast<uint8_t>(text.size());
    // The characters are copied because the caller's text may be gone when the line is written.
    std::memcpy(line.text, text.data(), text.size());
    return;
  }
  // A text that may not wait or is too long for the buffer is drawn now. SetColor first writes the
  // lines queued ahead of it, which keeps the order.
  SetColor(color);
  Tab(column);
  PrintLine(text, Echo::No);
}

void Console::WriteWaitingLines() {
  if (waitingDots_ != 0) WriteWaitingDots();
  if (waiting_ == 0) return;
  const size_t count = waiting_;
  waiting_ = 0;
  for (size_t i = 0; i < count; ++i) {
    const WaitingLine& line = waitingLines_[i];
    // Each line is drawn in its own colour; the last one leaves color_ as ShowLine had already set
    // it.
    color_ = line.color;
    TabTo(line.column);
    PutText(std::string_view(line.text, line.size));
    NewLine();
  }
}

void Console::Dot() {
  // ShowLine likewise writes waiting dots before it queues a line, so lines and dots do not wait
  // together and their order is kept.
  if (waiting_ != 0) WriteWaitingLines();
  if (!watcher_) {
    ++waitingDots_;
    return;
  }
  PutChar('.');
  Changed();
}

void Console::WriteWaitingDots() {
  static constexpr char kDots[kColumns + 1] =
      "................................................................................";
  // A row's part at a time, scrolling as one dot after another would.
  while (waitingDots_ != 0) {
    // kDots holds one row's worth, so 2 * kColumns + 5 dots go out in three parts.
    const size_t n = std::min(waitingDots_, static_cast<size_t>(kColumns));
    PutText(std::string_view(kDots, n));
    waitingDots_ -= n;
  }
}

void Console::WriteAt(int row, int column, std::string_view text, Attribute attr) {
  // Rows outside the text area are the same whether the lines that wait
  // are written first or not.
  if (row >= top_ && row <= bottom_) WriteWaitingLines();
  if (row >= 1 && row <= kRows) {
    // Only the part of the text that falls on the row is written.
    long long first = std::max<long long>(column, 1);
    // Column -2 with a text of 10 gives first 1 and end 8: three characters are cut and seven
    // written. The sum is made in long long so that it cannot overflow an int.
    long long end = std::min<long long>(static_cast<long long>(column) + static_cast<long long>(text.size()),
                                        kColumns + 1);
    if (first < end) {
      Fill(IndexOf(row, static_cast<int>(first)), text.data() + (first - column), static_cast<size_t>(end - first),
           attr.Byte());
    }
  }
  Changed();
}

void Console::WriteAtCursor(std::string_view text, Attribute attr) {
  // row_ and column_ are out of date while lines wait, so the queue is written before they are
  // read. The cursor itself does not move.
  WriteWaitingLines();
  WriteAt(row_, column_, text, attr);
}

void Console::ShowCentered(int row, std::string_view text, Attribute attr) {
  // A text of 20 characters starts in column 30. One longer than the row gets a column below 1 and
  // is cut by WriteAt, but the listener still receives it whole.
  int column = static_cast<int>(RoundHalfEven(40.0 - static_cast<double>(text.size()) / 2.0));
  WriteAt(row, column, text, attr);
  if (listener_) listener_->Message(text);
}

void Console::OpenWindow(const Window& window) {
  WriteWaitingLines();
  const int top = window.top, height = window.height, width = window.width;
  // Column 1 is turned into 2 whatever the shadow, so a shadow on the left has a column to stand
  // in.
  const int left = window.left == 1 ? 2 : window.left;
  const int bottom = top + height - 1, right = left + width - 1;
  // A window that does not fit is neither drawn nor saved, so a CloseWindow meant for it would
  // close the one opened before.
  if (top < 1 || left < 1 || height < 2 || width < 2 || bottom > kRows || right > kColumns) return;
  const Shadow shadow = window.shadow;
  // The saved area takes in the shadow, cut at the screen's edge. Rows 5 to 8 and columns 10 to 29
  // with a shadow on the right save rows 5 to 9 and columns 10 to 30.
  SavedWindow saved{top, left - (shadow == Shadow::LeftAndBelow ? 1 : 0),
                    std::min(kRows, bottom + (shadow != Shadow::None ? 1 : 0)),
                    std::min(kColumns, right + (shadow == Shadow::RightAndBelow ? 1 : 0)),
                    {}};
  for (int r = saved.top; r <= saved.bottom; ++r)
    for (int c = saved.left; c <= saved.right; ++c) saved.cells.push_back(CellAt(r, c));
  windows_.push_back(std::move(saved));

  const uint8_t a = window.attribute.Byte();
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) Set(r, c, Cell{' ', a});
  FrameChars f = FrameOf(window.frame);
  for (int c = left + 1; c < right; ++c) {
    Set(top, c, Cell{f.h, a});
    Set(bottom, c, Cell{f.h, a});
  }
  for (int r = top + 1; r < bottom; ++r) {
    Set(r, left, Cell{f.v, a});
    Set(r, right, Cell{f.v, a});
  }
  Set(top, left, Cell{f.tl, a});
  Set(top, right, Cell{f.tr, a});
  Set(bottom, left, Cell{f.bl, a});
  Set(bottom, right, Cell{f.br, a});

  // The shadow lies one row lower and one column to the side. Set ignores cells off the screen, so
  // a window on the last row simply loses the part below.
  const Cell shade{' ', kShadowAttr};
  if (shadow == Shadow::LeftAndBelow) {
    for (int r = top + 1; r <= bottom + 1; ++r) Set(r, left - 1, shade);
    for (int c = left - 1; c <= right - 1; ++c) Set(bottom + 1, c, shade);
  } else if (shadow == Shadow::RightAndBelow) {
    for (int r = top + 1; r <= bottom + 1; ++r) Set(r, right + 1, shade);
    for (int c = left + 1; c <= right + 1; ++c) Set(bottom + 1, c, shade);
  }
  Changed();
}

void Console::CloseWindow() {
  WriteWaitingLines();
  // The window opened last is closed first. Its cells return in the row by row order in which they
  // were saved, replacing whatever was drawn there since; the cursor stays where it is.
  if (windows_.empty()) return;
  SavedWindow w = std::move(windows_.back());
  windows_.pop_back();
  size_t i = 0;
  for (int r = w.top; r <= w.bottom; ++r)
    for (int c = w.left; c <= w.right; ++c) Set(r, c, w.cells[i++]);
  Changed();
}

std::string Console::Dump() const {
  RefuseWhileLinesWait();
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += RowText(r);
    out += "\r\n";
  }
  static const char* hex = "0123456789ABCDEF";
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      uint8_t a = CellAt(r, c).attr;
      // After the rows of text come as many rows of attributes, two hex digits a cell with the
      // high half first: 31 is written as 1F.
      out += hex[a >> 4];
      out += hex[a & 15];
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace kalo
