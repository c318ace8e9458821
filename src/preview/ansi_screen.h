// The screen of a caller's ANSI terminal, 80 columns wide, as it stands
// after a bulletin has been sent to it. It grows downwards without limit,
// so that it holds the whole bulletin as the caller scrolls through it.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace kalo::preview {

inline constexpr int kColumns = 80;

// The colours are indices into the PC's 16-colour palette (0 black ...
// 7 light grey, 8 dark grey ... 15 white).
inline constexpr std::uint8_t kDefaultForeground = 7;
inline constexpr std::uint8_t kDefaultBackground = 0;

struct Cell {
  unsigned char ch = ' ';  // code page 437
  std::uint8_t foreground = kDefaultForeground;
  std::uint8_t background = kDefaultBackground;
};

// A row holds the cells up to the last one written to; the rest of it is
// blank on black.
using Row = std::vector<Cell>;

// Plays a code page 437 text with ANSI sequences on an empty screen, as a
// DOS terminal does:
//   ESC[...m    colours: 0 light grey on black, 1 bright foreground,
//               30-37 foreground, 40-47 background (others are ignored)
//   ESC[2J      clears the screen and puts the cursor at its top left
//   CR          to column 1; LF one row down; BS one column back;
//               TAB to the next multiple of 8 columns; BEL nothing;
//               Ctrl-Z ends the text (DOS end of file)
// Other ANSI sequences are left out. A character written in column 80
// moves the cursor to the start of the next row, so CR LF after a line of
// exactly 80 characters leaves an empty row. Other bytes, control bytes
// included, show as their code page 437 characters.
std::vector<Row> PlayOnScreen(std::string_view text);

}  // namespace kalo::preview
