#include "text/hours_text.h"

#include <algorithm>
#include <cmath>

#include "text/number_text.h"

namespace kalo {

namespace {

// Writes the hours text of `tenths` / 10 straight from the digits: " 12.5",
// " .5", " 3.0", with blanks in front of it up to `width`; returns its end.
// Null (nothing written) unless the float `hours` is so close to that
// value that its seven significant digits are those digits; the general
// form is written then. A whole number of hours is that number exactly
// (the error of t * 0.1 stays below half a unit of the last place), and its
// number text with ".0" appended is these digits.
char* WriteTenthsText(long tenths, float hours, char* out, size_t width) {
  if (tenths <= 0 || tenths >= 100000) return nullptr;
  double exact = static_cast<double>(tenths) / 10.0;
  double unit = exact >= 1000 ? 1e-3 : exact >= 100 ? 1e-4 : exact >= 10 ? 1e-5 : exact >= 1 ? 1e-6 : 1e-7;
  if (!(std::fabs(static_cast<double>(hours) - exact) < 0.4 * unit)) return nullptr;
  long whole = tenths / 10;
  const size_t size = 3 + (whole == 0 ? 0 : whole < 10 ? 1 : whole < 100 ? 2 : whole < 1000 ? 3 : 4);
  // The blanks in front as the number text puts them, then the digits
  // from the last one back.
  char* const end = PutBlanksInFront(out, width, size);
  char* p = end;
  *--p = static_cast<char>('0' + tenths % 10);
  *--p = '.';
  for (; whole != 0; whole /= 10) *--p = static_cast<char>('0' + whole % 10);
  *--p = ' ';
  return end;
}

}  // namespace

char* WriteHoursText(float minutes, char* out, size_t width) {
  float q = static_cast<float>(static_cast<double>(minutes) / 60.0);
  // q * 10 is taken exactly: only the division is rounded.
  double t = std::floor(static_cast<double>(q) * 10.0);
  float hours = static_cast<float>(t * static_cast<double>(0.1f));
  if (t > 0 && t < 100000) {
    if (char* end = WriteTenthsText(static_cast<long>(t), hours, out, width)) return end;
  }
  char text[kHoursTextRoom];
  char* end = WriteNumberText(hours, text);
  if (std::find(text, end, '.') == end) {
    *end++ = '.';
    *end++ = '0';
  }
  const size_t size = static_cast<size_t>(end - text);
  if (size < width) out = std::fill_n(out, width - size, ' ');
  return std::copy(text, end, out);
}

std::string HoursText(float minutes) {
  char text[kHoursTextRoom];
  return std::string(text, WriteHoursText(minutes, text));
}

}  // namespace kalo
