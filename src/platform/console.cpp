#include "platform/console.h"

#include <algorithm>
#include <cstdio>

#include "platform/number_text.h"

namespace kalo {

namespace {
// What a read off the screen gives, and where a write off the screen goes.
const Cell kBlankCell;
Cell offScreen;

struct FrameChars {
  uint8_t tl, tr, bl, br, h, v;
};

FrameChars FrameOf(int style) {
  if (style == 3) return {213, 184, 212, 190, 205, 179};
  return {201, 187, 200, 188, 205, 186};
}
}  // namespace

Console::Console() : cells_(kRows * kColumns) {}

Cell& Console::CellAt(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return offScreen;
  return cells_[static_cast<size_t>((row - 1) * kColumns + (column - 1))];
}

const Cell& Console::At(int row, int column) const {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) return kBlankCell;
  return cells_[static_cast<size_t>((row - 1) * kColumns + (column - 1))];
}

std::string Console::RowText(int row) const {
  std::string out;
  for (int c = 1; c <= kColumns; ++c) out += static_cast<char>(At(row, c).ch);
  return out;
}

void Console::Changed() {
  if (listener_) listener_->ScreenChanged(*this);
}

void Console::ClearScreen() {
  for (Cell& c : cells_) c = Cell{' ', static_cast<uint8_t>(background_ * 16 + 7)};
  row_ = column_ = 1;
  Changed();
}

void Console::SetColor(int foreground, int background) {
  foreground_ = foreground;
  background_ = background;
}

int Console::CurrentAttribute() const {
  int fg = foreground_, blink = 0;
  if (fg >= 16) {
    fg -= 16;
    blink = 128;
  }
  return blink + (background_ & 7) * 16 + (fg & 15);
}

void Console::SetTextArea(int top, int bottom) {
  top_ = std::clamp(top, 1, kRows);
  bottom_ = std::clamp(bottom, top_, kRows);
  if (row_ < top_ || row_ > bottom_) {
    row_ = top_;
    column_ = 1;
  }
}

void Console::ClearTextArea() {
  uint8_t attr = static_cast<uint8_t>((background_ & 7) * 16 + 7);
  // The rows of the text area are whole rows, one block of cells: the
  // first row is blanked and copied to the others.
  auto first = cells_.begin() + (top_ - 1) * kColumns;
  std::fill_n(first, kColumns, Cell{' ', attr});
  for (int r = top_ + 1; r <= bottom_; ++r) std::copy_n(first, kColumns, first + (r - top_) * kColumns);
  row_ = top_;
  column_ = 1;
  Changed();
}

void Console::ScrollTextArea() {
  auto first = cells_.begin() + (top_ - 1) * kColumns;
  auto last = cells_.begin() + bottom_ * kColumns;
  std::copy(first + kColumns, last, first);
  uint8_t attr = static_cast<uint8_t>((background_ & 7) * 16 + 7);
  std::fill(last - kColumns, last, Cell{' ', attr});
}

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
  if (column_ > kColumns) NewLine();
  CellAt(row_, column_) = Cell{ch, static_cast<uint8_t>(CurrentAttribute())};
  ++column_;
}

void Console::PutText(std::string_view text) {
  uint8_t attr = static_cast<uint8_t>(CurrentAttribute());
  size_t i = 0;
  while (i < text.size()) {
    if (column_ > kColumns) NewLine();
    size_t n = std::min(static_cast<size_t>(kColumns - column_ + 1), text.size() - i);
    if (row_ >= 1 && row_ <= kRows && column_ >= 1) {
      Cell* cell = &cells_[static_cast<size_t>((row_ - 1) * kColumns + (column_ - 1))];
      for (size_t k = 0; k < n; ++k) cell[k] = Cell{static_cast<uint8_t>(text[i + k]), attr};
    }
    column_ += static_cast<int>(n);
    i += n;
  }
}

void Console::Print(std::string_view text, Echo echo) {
  PutText(text);
  if (echo == Echo::Yes) {
    pendingMessage_ += text;
    pendingEcho_ = true;
  }
  Changed();
}

void Console::PrintLine(std::string_view text, Echo echo) {
  PutText(text);
  NewLine();
  if (echo == Echo::Yes) {
    pendingMessage_ += text;
    pendingEcho_ = true;
  }
  FlushMessage();
  Changed();
}

void Console::FlushMessage() {
  if (pendingEcho_ && listener_) listener_->Message(pendingMessage_);
  pendingMessage_.clear();
  pendingEcho_ = false;
}

void Console::Tab(int column) {
  if (column_ > column) {
    NewLine();
    FlushMessage();
  }
  // The blanks up to `column` (never past the row end) in one run.
  int end = std::min(column, kColumns + 1);
  if (column_ < end) {
    int n = end - column_;
    if (row_ >= 1 && row_ <= kRows && column_ >= 1) {
      Cell* cell = &cells_[static_cast<size_t>((row_ - 1) * kColumns + (column_ - 1))];
      std::fill_n(cell, n, Cell{' ', static_cast<uint8_t>(CurrentAttribute())});
    }
    if (pendingEcho_) pendingMessage_.append(static_cast<size_t>(n), ' ');
    column_ = end;
  }
  Changed();
}

void Console::Dot() {
  PutChar('.');
  Changed();
}

void Console::WriteAt(int row, int column, std::string_view text, int attr) {
  if (row >= 1 && row <= kRows) {
    // Only the part of the text that falls on the row is written.
    long long first = std::max<long long>(column, 1);
    long long end = std::min<long long>(static_cast<long long>(column) + static_cast<long long>(text.size()),
                                        kColumns + 1);
    if (first < end) {
      Cell* cell = &cells_[static_cast<size_t>((row - 1) * kColumns + (first - 1))];
      const char* from = text.data() + (first - column);
      uint8_t a = static_cast<uint8_t>(attr);
      for (long long k = 0; k < end - first; ++k) cell[k] = Cell{static_cast<uint8_t>(from[k]), a};
    }
  }
  Changed();
}

void Console::ShowCentered(int row, std::string_view text, int attr) {
  int column = static_cast<int>(RoundHalfEven(40.0 - static_cast<double>(text.size()) / 2.0));
  WriteAt(row, column, text, attr);
  if (listener_) listener_->Message(text);
}

void Console::OpenWindow(int top, int left, int height, int width, int attr, int frame,
                         int shadow, int /*speed*/) {
  if (left == 1) left = 2;
  int bottom = top + height - 1, right = left + width - 1;
  if (top < 1 || left < 1 || height < 2 || width < 2 || bottom > kRows || right > kColumns) return;
  SavedWindow saved{top, left - (shadow == 1 ? 1 : 0), std::min(kRows, bottom + (shadow ? 1 : 0)),
                    std::min(kColumns, right + (shadow == 2 ? 1 : 0)), {}};
  for (int r = saved.top; r <= saved.bottom; ++r)
    for (int c = saved.left; c <= saved.right; ++c) saved.cells.push_back(At(r, c));
  windows_.push_back(std::move(saved));

  uint8_t a = static_cast<uint8_t>(attr);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) CellAt(r, c) = Cell{' ', a};
  FrameChars f = FrameOf(frame);
  for (int c = left + 1; c < right; ++c) {
    CellAt(top, c) = Cell{f.h, a};
    CellAt(bottom, c) = Cell{f.h, a};
  }
  for (int r = top + 1; r < bottom; ++r) {
    CellAt(r, left) = Cell{f.v, a};
    CellAt(r, right) = Cell{f.v, a};
  }
  CellAt(top, left) = Cell{f.tl, a};
  CellAt(top, right) = Cell{f.tr, a};
  CellAt(bottom, left) = Cell{f.bl, a};
  CellAt(bottom, right) = Cell{f.br, a};

  Cell shade{' ', 7};
  if (shadow == 1) {
    for (int r = top + 1; r <= bottom + 1; ++r) CellAt(r, left - 1) = shade;
    for (int c = left - 1; c <= right - 1; ++c) CellAt(bottom + 1, c) = shade;
  } else if (shadow == 2) {
    for (int r = top + 1; r <= bottom + 1; ++r) CellAt(r, right + 1) = shade;
    for (int c = left + 1; c <= right + 1; ++c) CellAt(bottom + 1, c) = shade;
  }
  Changed();
}

void Console::CloseWindow(int /*speed*/) {
  if (windows_.empty()) return;
  SavedWindow w = std::move(windows_.back());
  windows_.pop_back();
  size_t i = 0;
  for (int r = w.top; r <= w.bottom; ++r)
    for (int c = w.left; c <= w.right; ++c) CellAt(r, c) = w.cells[i++];
  Changed();
}

std::string Console::Dump() const {
  std::string out;
  for (int r = 1; r <= kRows; ++r) {
    out += RowText(r);
    out += "\r\n";
  }
  static const char* hex = "0123456789ABCDEF";
  for (int r = 1; r <= kRows; ++r) {
    for (int c = 1; c <= kColumns; ++c) {
      uint8_t a = At(r, c).attr;
      out += hex[a >> 4];
      out += hex[a & 15];
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace kalo
