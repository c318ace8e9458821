#include "preview/ansi_screen.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace kalo::preview {

namespace {

class Terminal {
 public:
  std::vector<Row> Play(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == 0x1B) {
        i = Escape(text, i);
        continue;
      }
      switch (c) {
        case '\r': column_ = 0; break;
        case '\n': ++row_; break;
        case '\b': if (column_ > 0) --column_; break;
        case '\t': column_ = std::min(kColumns - 1, (column_ / 8 + 1) * 8); break;
        case '\a': break;
        case 0x1A: return std::move(rows_);
        default: Put(c); break;
      }
    }
    return std::move(rows_);
  }

 private:
  void Put(unsigned char c) {
    if (rows_.size() <= row_) rows_.resize(row_ + 1);
    Row& r = rows_[row_];
    if (r.size() <= static_cast<std::size_t>(column_)) r.resize(column_ + 1);
    r[column_] = Cell{c, Foreground(), background_};
    if (++column_ == kColumns) {
      column_ = 0;
      ++row_;
    }
  }

  std::uint8_t Foreground() const {
    return static_cast<std::uint8_t>(bold_ ? foreground_ + 8 : foreground_);
  }

  // Handles the sequence whose ESC is at text[at]; returns the index of its
  // last byte. A lone ESC, or one not followed by '[', is left out alone.
  std::size_t Escape(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size() || text[at + 1] != '[') return at;
    std::vector<int> parameters{0};
    std::size_t i = at + 2;
    for (; i < text.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c >= '0' && c <= '9') {
        if (parameters.back() < 10000) parameters.back() = parameters.back() * 10 + (c - '0');
      } else if (c == ';') {
        parameters.push_back(0);
      } else if (c >= 0x20 && c <= 0x3F) {
        // other parameter or intermediate bytes: the sequence goes on
      } else if (c >= 0x40 && c <= 0x7E) {
        if (c == 'm') SelectGraphicRendition(parameters);
        if (c == 'J' && parameters.size() == 1 && parameters[0] == 2) Clear();
        return i;
      } else {
        // A byte that cannot be in a sequence ends it unfinished; the
        // byte itself is played as usual.
        return i - 1;
      }
    }
    return text.size() - 1;  // unfinished at the end of the text
  }

  void SelectGraphicRendition(const std::vector<int>& parameters) {
    for (int p : parameters) {
      if (p == 0) {
        foreground_ = kDefaultForeground;
        background_ = kDefaultBackground;
        bold_ = false;
      } else if (p == 1) {
        bold_ = true;
      } else if (p >= 30 && p <= 37) {
        foreground_ = kAnsiToPc[p - 30];
      } else if (p >= 40 && p <= 47) {
        background_ = kAnsiToPc[p - 40];
      }
    }
  }

  void Clear() {
    rows_.clear();
    row_ = 0;
    column_ = 0;
  }

  // ANSI numbers its colours black, red, green, yellow, blue, magenta,
  // cyan, white; the PC's palette has blue and red the other way round.
  static constexpr std::uint8_t kAnsiToPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

  std::vector<Row> rows_;
  std::size_t row_ = 0;
  int column_ = 0;
  std::uint8_t foreground_ = kDefaultForeground;
  std::uint8_t background_ = kDefaultBackground;
  bool bold_ = false;
};

}  // namespace

std::vector<Row> PlayOnScreen(std::string_view text) { return Terminal().Play(text); }

}  // namespace kalo::preview
