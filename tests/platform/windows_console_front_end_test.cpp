// The screen in a Windows console's own cells. Needs a console: a program
// whose standard output is a pipe or a file has none (under wine, script(1)
// gives it one; CI runs these tests so, with KALOSCOPE_NEEDS_CONSOLE set,
// which fails them rather than skip them without a console).

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/console.h"
#include "platform/windows_console_front_end.h"

namespace kalo {
namespace {

class WindowsConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WindowsConsoleFrontEnd::IsConsole(::GetStdHandle(STD_OUTPUT_HANDLE))) {
      if (std::getenv("KALOSCOPE_NEEDS_CONSOLE")) FAIL() << "standard output is no console";
      GTEST_SKIP() << "standard output is no console";
    }
  }
  void TearDown() override {
    if (buffer_ != INVALID_HANDLE_VALUE) ::CloseHandle(buffer_);
  }

  // A screen buffer of its own, `width` x `height`, cursor at row `row`,
  // column 5, in the colours `attr`, "prompt" on every row above the cursor.
  HANDLE Buffer(int width, int height, int row, WORD attr) {
    buffer_ = ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          CONSOLE_TEXTMODE_BUFFER, nullptr);
    EXPECT_NE(buffer_, INVALID_HANDLE_VALUE);
    // The window first, which may be no larger than the buffer.
    SMALL_RECT window{0, 0, static_cast<SHORT>(std::min(width, 80) - 1), static_cast<SHORT>(std::min(height, 25) - 1)};
    EXPECT_TRUE(::SetConsoleWindowInfo(buffer_, TRUE, &window));
    EXPECT_TRUE(::SetConsoleScreenBufferSize(buffer_, COORD{static_cast<SHORT>(width), static_cast<SHORT>(height)}));
    ::SetConsoleTextAttribute(buffer_, attr);
    DWORD written = 0;
    for (int r = 0; r <= row; ++r) {
      ::WriteConsoleOutputCharacterW(buffer_, L"prompt", 6, COORD{0, static_cast<SHORT>(r)}, &written);
    }
    ::SetConsoleCursorPosition(buffer_, COORD{5, static_cast<SHORT>(row)});
    return buffer_;
  }
  CHAR_INFO CellAt(int column, int row) {
    CHAR_INFO cell{};
    SMALL_RECT region{static_cast<SHORT>(column), static_cast<SHORT>(row), static_cast<SHORT>(column),
                      static_cast<SHORT>(row)};
    ::ReadConsoleOutputW(buffer_, &cell, COORD{1, 1}, COORD{0, 0}, &region);
    return cell;
  }
  std::wstring TextAt(int column, int row, int length) {
    std::wstring text(static_cast<size_t>(length), L'\0');
    DWORD read = 0;
    ::ReadConsoleOutputCharacterW(buffer_, text.data(), static_cast<DWORD>(length),
                                  COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)}, &read);
    text.resize(read);
    return text;
  }

  HANDLE buffer_ = INVALID_HANDLE_VALUE;
};

TEST_F(WindowsConsoleTest, DrawsTheScreenBelowTheCursorInTheConsolesCells) {
  HANDLE buffer = Buffer(100, 60, 3, 0x1e);
  DWORD written = 0;
  ::WriteConsoleOutputCharacterW(buffer, L"old", 3, COORD{90, 10}, &written);  // beside the screen's rows
  Console console;
  WindowsConsoleFrontEnd front(buffer, std::chrono::milliseconds(0));
  console.SetListener(&front);
  console.OpenWindow({1, 2, 6, 78, {Color::White, Color::Red}, Frame::Double, Shadow::LeftAndBelow});
  console.WriteAt(3, 30, "Kaloscope \x90t\xe9", Attribute::FromByte(0xce));  // a blinking colour
  console.WriteAt(25, 80, "\xdb", Attribute::FromByte(0x1f));

  EXPECT_EQ(front.TopRow(), 4);  // the line below the cursor's
  EXPECT_EQ(TextAt(0, 3, 6), L"prompt");
  for (int row = 1; row <= Console::kRows; ++row) {
    for (int column = 1; column <= Console::kColumns; ++column) {
      const CHAR_INFO cell = CellAt(column - 1, 3 + row);
      const Cell expected = console.At(row, column);
      ASSERT_EQ(cell.Attributes & 0xff, expected.attr & 0x7f) << row << "," << column;
    }
  }
  EXPECT_EQ(TextAt(1, 4, 3), L"\u2554\u2550\u2550");
  EXPECT_EQ(TextAt(29, 6, 13), L"Kaloscope \u00c9t\u0398");
  EXPECT_EQ(CellAt(29, 6).Attributes & 0xff, 0x4e);
  EXPECT_EQ(TextAt(79, 28, 1), L"\u2588");
  EXPECT_EQ(TextAt(90, 10, 3), L"   ");

  // Only the cells that changed are written again.
  ::WriteConsoleOutputCharacterW(buffer, L"Z", 1, COORD{0, 20}, &written);
  console.WriteAt(2, 10, "Hi", Attribute::FromByte(7));
  EXPECT_EQ(TextAt(9, 5, 2), L"Hi");
  EXPECT_EQ(TextAt(0, 20, 1), L"Z");

  // At the end the console has its colours and its cursor back, on the
  // line below the screen.
  front.Finish(console);
  CONSOLE_SCREEN_BUFFER_INFO info;
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(buffer, &info));
  EXPECT_EQ(info.wAttributes, 0x1e);
  EXPECT_EQ(info.dwCursorPosition.X, 0);
  EXPECT_EQ(info.dwCursorPosition.Y, 4 + Console::kRows);
  CONSOLE_CURSOR_INFO cursor;
  ASSERT_TRUE(::GetConsoleCursorInfo(buffer, &cursor));
  EXPECT_TRUE(cursor.bVisible);
}

TEST_F(WindowsConsoleTest, ABufferWithoutRoomBelowTheCursorScrollsUp) {
  HANDLE buffer = Buffer(80, 30, 20, 0x07);
  DWORD written = 0;
  ::WriteConsoleOutputCharacterW(buffer, L"last", 4, COORD{10, 20}, &written);
  Console console;
  WindowsConsoleFrontEnd front(buffer, std::chrono::milliseconds(0));
  console.SetListener(&front);
  console.WriteAt(1, 1, "top", Attribute::FromByte(0x1f));
  EXPECT_EQ(front.TopRow(), 5);  // 30 rows: the last 25
  EXPECT_EQ(TextAt(10, 4, 4), L"last");
  EXPECT_EQ(TextAt(0, 5, 3), L"top");
  front.Finish(console);
  CONSOLE_SCREEN_BUFFER_INFO info;
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(buffer, &info));
  EXPECT_EQ(info.dwCursorPosition.Y, 29);  // the last line, scrolled up once more
  EXPECT_EQ(TextAt(0, 4, 3), L"top");
}

// A console smaller than the screen shows its top left corner, over the
// whole buffer; nothing is written past the buffer's edges.
TEST_F(WindowsConsoleTest, ASmallerConsoleShowsTheScreensTopLeft) {
  HANDLE buffer = Buffer(60, 20, 0, 0x07);
  Console console;
  WindowsConsoleFrontEnd front(buffer, std::chrono::milliseconds(0));
  console.SetListener(&front);
  console.WriteAt(1, 55, "0123456789", Attribute::FromByte(0x1f));  // across the right edge
  console.WriteAt(20, 1, "row 20", Attribute::FromByte(0x07));
  console.WriteAt(25, 1, "row 25", Attribute::FromByte(0x07));
  EXPECT_EQ(front.TopRow(), 0);  // the prompt's line scrolled out
  EXPECT_EQ(TextAt(54, 0, 6), L"012345");
  EXPECT_EQ(CellAt(59, 0).Attributes & 0xff, 0x1f);
  EXPECT_EQ(TextAt(0, 19, 6), L"row 20");
  front.Finish(console);
  CONSOLE_SCREEN_BUFFER_INFO info;
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(buffer, &info));
  EXPECT_EQ(info.dwSize.X, 60);
  EXPECT_EQ(info.dwSize.Y, 20);
  EXPECT_EQ(info.dwCursorPosition.Y, 19);
  EXPECT_EQ(TextAt(0, 18, 6), L"row 20");
}

// Drawing is paced: within the interval the changes wait, and the last
// screen is drawn at the end whatever the interval.
TEST_F(WindowsConsoleTest, ChangesWithinTheIntervalWaitForTheEnd) {
  HANDLE buffer = Buffer(80, 60, 0, 0x07);
  Console console;
  WindowsConsoleFrontEnd front(buffer, std::chrono::hours(1));
  console.SetListener(&front);
  console.WriteAt(1, 1, "first", Attribute::FromByte(0x07));
  EXPECT_EQ(TextAt(0, 1, 5), L"first");
  for (int i = 0; i < 40; ++i) console.WriteAt(2, 1 + i, "x", Attribute::FromByte(0x07));
  EXPECT_EQ(TextAt(0, 2, 1), L" ");
  front.Finish(console);
  EXPECT_EQ(TextAt(0, 2, 40), std::wstring(40, L'x'));
}

// Standard output redirected to a file or a pipe is no console: the
// program writes plain lines there.
TEST(WindowsConsoleFrontEnd, AFileOrAPipeIsNoConsole) {
  EXPECT_FALSE(WindowsConsoleFrontEnd::IsConsole(nullptr));
  EXPECT_FALSE(WindowsConsoleFrontEnd::IsConsole(INVALID_HANDLE_VALUE));
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("kaloscope-console-" + std::to_string(::GetCurrentProcessId()));
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(WindowsConsoleFrontEnd::IsConsole(file));
  ::CloseHandle(file);
  HANDLE read = nullptr, write = nullptr;
  ASSERT_TRUE(::CreatePipe(&read, &write, nullptr, 0));
  EXPECT_FALSE(WindowsConsoleFrontEnd::IsConsole(write));
  ::CloseHandle(read);
  ::CloseHandle(write);
}

}  // namespace
}  // namespace kalo
