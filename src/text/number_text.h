// Numbers as the program writes and reads them. Every counter, total and
// date value is a single-precision float; these functions give the one
// text form that reaches the state file, the lists and the bulletins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kalo {

// A blank (or "-" for a negative value) followed by at most 7 significant
// digits: " 12", "-3", " .5", " 1.5", and from 10,000,000 on the exponent
// form " 1.234568E+07".
std::string NumberText(float value);
// Room for the longest number text ("-1.234567E-38").
constexpr size_t kNumberTextRoom = 16;
// Writes the number text at `out`, with blanks in front of it up to
// `width` characters; returns its end. `out` has room for the larger of
// kNumberTextRoom and `width` characters, and what lies in that room past
// the end may be overwritten.
//
// Whole numbers below 10,000,000 (counters, call numbers, dates) are
// written by a short way of their own, which must give what the general
// rule gives (GeneralNumberText). Measured with bench/mechanisms.py
// (processor time, best of 9): without it a first run over the benchmark
// month of 200,000 calls took 39 % more (197 against 142 ms), the month of
// 20,000 new users 32 % more, and a second run 84 % more (35 against 19 ms).
// Its blanks are one store of the room's width rather than a fill of
// their number, and it is inline, so that a bulletin row is written in
// place: the callers bulletin of the benchmark month's 20,000 users
// writes 280,000 counts; that bulletin took 62 million instructions when
// each count was a string of its own, 32 million with its rows written in
// place (callgrind, a run that finds 100 new calls).
inline char* WriteNumberText(float value, char* out, size_t width = 0);
// The number text worked out by the general rule alone, without the short
// way for whole numbers.
std::string GeneralNumberText(float value);
// The same without blanks: "12", ".5".
std::string TrimmedNumberText(float value);
// The number text for a file that reads its numbers back: as NumberText,
// but a value of 10,000,000 or more (every such float is whole) as all its
// digits, " 10000001", which reads back as itself where the exponent form
// " 1.000001E+07" would read as 1.000001.
std::string StoredNumberText(float value);

// The number that `text` begins with: leading blanks skipped, an optional
// sign, digits, an optional point and fraction; 0 when there is none.
float GeneralTextToNumber(std::string_view text);

// The same, inline and short for the usual fields of the callers log
// (times, dates, counts: blanks, then up to nine digits, ended by the end
// of the text or by a character that is neither a digit nor a point),
// which every call has a dozen of. Measured with bench/mechanisms.py
// (processor time, best of 15): without the short ways here and in
// GeneralTextToNumber a first run over the benchmark month of 200,000
// calls took 9 % more (156 against 143 ms), the month of 20,000 new users
// 6 % more.
inline float TextToNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  uint32_t whole = 0;
  size_t j = i;
  for (; j < text.size() && j - i < 9 && text[j] >= '0' && text[j] <= '9'; ++j) {
    whole = whole * 10 + static_cast<uint32_t>(text[j] - '0');
  }
  if (j > i && (j == text.size() || (text[j] != '.' && (text[j] < '0' || text[j] > '9')))) {
    return static_cast<float>(whole);
  }
  return GeneralTextToNumber(text);
}

// Nearest whole number, an exact half going to the even neighbour. Values
// beyond the range of long long are clamped (never undefined behaviour).
long long RoundHalfEven(double value);

// floor(100 * part / total) computed exactly; 0 when total is not above 0.
int SharePercent(double part, double total);

// Six-digit text of a date number YYMMDD: the trimmed number text padded
// with zeros on the left to six digits (50102 gives "050102").
std::string DateDigits(float dateNumber);

// 16-bit two's-complement addition that wraps like the stored fields do.
int16_t AddInt16(int16_t a, int b);

// The general rule's number text written as WriteNumberText writes it.
char* WriteGeneralNumberText(float value, char* out, size_t width);

// Puts the blanks in front of a text of `size` characters that is to end
// `width` characters after `out` (or right after it, when it is wider),
// and returns that end, for the caller to write the text back from it. The
// blanks are one store of kNumberTextRoom characters where the width
// allows: `out` has room for the larger of that and `width`.
inline char* PutBlanksInFront(char* out, size_t width, size_t size) {
  if (width <= kNumberTextRoom) {
    std::memcpy(out, "                ", kNumberTextRoom);
  } else {
    for (size_t k = 0; k < width - size; ++k) out[k] = ' ';
  }
  return out + (size < width ? width : size);
}

// The short way's text of a whole number below 10,000,000: its sign or a
// blank, then its digits. Its length.
inline size_t WholeNumberTextSize(unsigned long u) {
  return 1 + (u < 10       ? 1
              : u < 100     ? 2
              : u < 1000    ? 3
              : u < 10000   ? 4
              : u < 100000  ? 5
              : u < 1000000 ? 6
                            : 7);
}

// The short way holds for a whole number below 10,000,000, which is put in
// `whole`. (A NaN fails the range test and is written as the general
// form's 0.)
inline bool ShortWayWhole(float value, long& whole) {
  if (!(value > -1e7f && value < 1e7f)) return false;
  whole = static_cast<long>(value);
  return static_cast<float>(whole) == value;
}

inline char* WriteNumberText(float value, char* out, size_t width) {
  // The short way: a whole number below 10,000,000 is its digits.
  long whole;
  if (ShortWayWhole(value, whole)) {
    unsigned long u = static_cast<unsigned long>(whole < 0 ? -whole : whole);
    const size_t size = WholeNumberTextSize(u);
    // The blanks in front, then the digits from the last one back.
    char* const end = PutBlanksInFront(out, width, size);
    char* p = end;
    do {
      *--p = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u != 0);
    *--p = whole < 0 ? '-' : ' ';
    return end;
  }
  return WriteGeneralNumberText(value, out, width);
}

// The length of the number text, without writing it where the short way
// holds.
inline size_t NumberTextSize(float value) {
  long whole;
  if (ShortWayWhole(value, whole)) return WholeNumberTextSize(static_cast<unsigned long>(whole < 0 ? -whole : whole));
  char text[kNumberTextRoom];
  return static_cast<size_t>(WriteGeneralNumberText(value, text, 0) - text);
}

}  // namespace kalo
