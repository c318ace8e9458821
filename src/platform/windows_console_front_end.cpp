#include "platform/windows_console_front_end.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/windows_text.h"
#include "text/cp437.h"

namespace kalo {

WindowsConsoleFrontEnd::WindowsConsoleFrontEnd(void* screenBuffer, Clock::duration interval)
    : out_(screenBuffer), pacing_(interval) {
  // Every glyph of code page 437 is one UTF-16 unit.
  for (int ch = 0; ch < 256; ++ch) {
    const std::wstring glyph = WideFromUtf8(Cp437Glyph(static_cast<unsigned char>(ch)));
    glyphs_[ch] = glyph.empty() ? L' ' : glyph[0];
  }
}

bool WindowsConsoleFrontEnd::IsConsole(void* handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

void WindowsConsoleFrontEnd::ScreenChanged(const Console& console) {
  if (pacing_.DrawNow(drawn_)) Draw(console);
}

void WindowsConsoleFrontEnd::Start() {
  HANDLE out = static_cast<HANDLE>(out_);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(out, &info)) return;  // rows_ stays 0: nothing is drawn
  savedAttributes_ = info.wAttributes;
  CONSOLE_CURSOR_INFO cursor;
  if (::GetConsoleCursorInfo(out, &cursor)) {
    cursorSaved_ = true;
    savedCursorSize_ = cursor.dwSize;
    savedCursorVisible_ = cursor.bVisible != FALSE;
    cursor.bVisible = FALSE;
    ::SetConsoleCursorInfo(out, &cursor);
  }
  const int width = info.dwSize.X, height = info.dwSize.Y;
  rows_ = std::min(Console::kRows, height);
  columns_ = std::min(Console::kColumns, width);
  int top = info.dwCursorPosition.Y + (info.dwCursorPosition.X > 0 ? 1 : 0);
  if (top + rows_ > height) {
    // The buffer's lines go up to make room; the top ones drop out.
    const int shift = top + rows_ - height;
    SMALL_RECT kept{0, static_cast<SHORT>(shift), static_cast<SHORT>(width - 1), static_cast<SHORT>(height - 1)};
    CHAR_INFO blank;
    blank.Char.UnicodeChar = L' ';
    blank.Attributes = info.wAttributes;
    ::ScrollConsoleScreenBufferW(out, &kept, nullptr, COORD{0, 0}, &blank);
    top -= shift;
  }
  top_ = top;
  // The screen's rows blank over the buffer's whole width, then shown in
  // the window from its first row.
  DWORD written = 0;
  const COORD first{0, static_cast<SHORT>(top_)};
  ::FillConsoleOutputCharacterW(out, L' ', static_cast<DWORD>(width * rows_), first, &written);
  ::FillConsoleOutputAttribute(out, info.wAttributes, static_cast<DWORD>(width * rows_), first, &written);
  const int windowHeight = info.srWindow.Bottom - info.srWindow.Top + 1;
  const int windowWidth = info.srWindow.Right - info.srWindow.Left + 1;
  const int windowTop = std::max(0, std::min(top_, height - windowHeight));
  SMALL_RECT window{0, static_cast<SHORT>(windowTop), static_cast<SHORT>(windowWidth - 1),
                    static_cast<SHORT>(windowTop + windowHeight - 1)};
  ::SetConsoleWindowInfo(out, TRUE, &window);
}

void WindowsConsoleFrontEnd::Draw(const Console& console) {
  if (!drawn_) {
    Start();
    // Every cell differs from the one shown.
    shown_.assign(Console::kRows * Console::kColumns, Cell{0, 0});
  }
  drawn_ = true;
  CHAR_INFO cells[Console::kColumns];
  for (int r = 0; r < rows_; ++r) {
    // The changed cells of a row go in one write, from the first to the last.
    int firstChanged = -1, lastChanged = -1;
    for (int c = 0; c < columns_; ++c) {
      const Cell cell = console.At(r + 1, c + 1);
      Cell& shown = shown_[static_cast<size_t>(r * Console::kColumns + c)];
      if (cell.ch == shown.ch && cell.attr == shown.attr) continue;
      shown = cell;
      if (firstChanged < 0) firstChanged = c;
      lastChanged = c;
    }
    if (firstChanged < 0) continue;
    for (int c = firstChanged; c <= lastChanged; ++c) {
      const Cell& cell = shown_[static_cast<size_t>(r * Console::kColumns + c)];
      cells[c - firstChanged].Char.UnicodeChar = glyphs_[cell.ch];
      cells[c - firstChanged].Attributes = static_cast<WORD>(cell.attr & 0x7f);
    }
    SMALL_RECT region{static_cast<SHORT>(firstChanged), static_cast<SHORT>(top_ + r),
                      static_cast<SHORT>(lastChanged), static_cast<SHORT>(top_ + r)};
    ::WriteConsoleOutputW(static_cast<HANDLE>(out_), cells,
                          COORD{static_cast<SHORT>(lastChanged - firstChanged + 1), 1}, COORD{0, 0}, &region);
  }
}

void WindowsConsoleFrontEnd::Finish(const Console& console) {
  Draw(console);
  if (rows_ == 0) return;
  HANDLE out = static_cast<HANDLE>(out_);
  ::SetConsoleTextAttribute(out, savedAttributes_);
  // The line below the screen, which a line end past its last row scrolls
  // into view when it is the buffer's last.
  ::SetConsoleCursorPosition(out, COORD{0, static_cast<SHORT>(top_ + rows_ - 1)});
  DWORD written = 0;
  ::WriteConsoleW(out, L"\r\n", 2, &written, nullptr);
  if (cursorSaved_) {
    CONSOLE_CURSOR_INFO cursor{static_cast<DWORD>(savedCursorSize_), savedCursorVisible_ ? TRUE : FALSE};
    ::SetConsoleCursorInfo(out, &cursor);
  }
}

}  // namespace kalo
