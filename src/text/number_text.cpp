/*
 * Turns floats into number texts and texts back into floats, with a few rounding and wrapping
 * helpers. Writing tries the short way for whole numbers first and falls back on the general rule
 * here, which builds the text from seven rounded digits and a decimal exponent. Reading likewise
 * tries plain whole numbers before a digit-by-digit loop. Both ways must agree, since callers
 * cannot tell which one ran.
 */
#include "text/number_text.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "text/basic_text.h"

namespace kalo {

std::string GeneralNumberText(float value) {
  if (std::isnan(value)) value = 0.0f;
  std::string sign = value < 0 ? "-" : " ";
  double a = std::fabs(static_cast<double>(value));
  if (a == 0.0) return sign + "0";
  // Infinity is written as the largest float, 3.402823E+38, since the code below needs real digits
  // and an exponent.
  if (std::isinf(a)) a = FLT_MAX;
  // Seven significant digits, correctly rounded (as "%.6e" gives them).
  char buf[64];
  auto [last, ec] = std::to_chars(buf, buf + sizeof buf - 1, a, std::chars_format::scientific, 6);
  *last = '\0';
  (void)ec;
  // buf: d.dddddde[+-]XX
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p) {
    if (*p >= '0' && *p <= '9') digits += *p;
  }
  int exponent = std::atoi(p + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  // Below .01 the plain form is kept while its zeros after the point and
  // its digits are 7 or fewer (".001", ".0001234"); further down, and from
  // 10,000,000 on, the exponent form.
  const size_t zerosAfterPoint = exponent < 0 ? static_cast<size_t>(-exponent - 1) : 0;
  // .0001234 has 3 zeros and 4 digits, 7 in all, and stays plain; .00012345 makes 8 and becomes
  // 1.2345E-04. From .01 up the count does not matter, so .01234567 stays plain.
  const bool exponentForm = exponent >= 7 || (exponent < -2 && zerosAfterPoint + digits.size() > 7);
  std::string body;
  if (exponentForm) {
    body.append(digits, 0, 1);
    if (digits.size() > 1) body.append(".").append(digits, 1, std::string::npos);
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    body.append(e);
  } else if (exponent >= 0) {
    const size_t intDigits = static_cast<size_t>(exponent) + 1;
    // The zeros stripped above are put back when they stand before the point: 1200 is held as "12"
    // with exponent 3, so 4 places are needed and two zeros follow.
    if (digits.size() <= intDigits) {
      body.append(digits).append(intDigits - digits.size(), '0');
    } else {
      body.append(digits, 0, intDigits).append(".").append(digits, intDigits, std::string::npos);
    }
  } else {
    body.append(".").append(zerosAfterPoint, '0').append(digits);
  }
  return sign + body;
}

char* WriteGeneralNumberText(float value, char* out, size_t width) {
  const std::string text = GeneralNumberText(value);
  if (text.size() < width) out = std::fill_n(out, width - text.size(), ' ');
  return std::copy(text.begin(), text.end(), out);
}

std::string NumberText(float value) {
  char text[kNumberTextRoom];
  return std::string(text, WriteNumberText(value, text));
}

std::string TrimmedNumberText(float value) { return TrimBlanks(NumberText(value)); }

std::string StoredNumberText(float value) {
  // NaN and infinity must leave here, or to_chars would write them as words instead of digits.
  if (!std::isfinite(value) || std::fabs(value) < 1e7f) return NumberText(value);
  // Whole from here on: the exact digits, no point.
  char buf[64];
  auto [last, ec] = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 0);
  return (value < 0 ? "-" : " ") + std::string(buf, last);
}

float GeneralTextToNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Whole numbers of up to 15 digits (the usual counts, times and dates)
  // are exact in an integer, and so in a double: the same float as below.
  {
    size_t j = i;
    uint64_t whole = 0;
    int digits = 0;
    while (j < text.size() && digits < 15 && text[j] >= '0' && text[j] <= '9') {
      whole = whole * 10 + static_cast<uint64_t>(text[j] - '0');
      ++j;
      ++digits;
    }
    // A point or a 16th digit leaves this way, and the loop below starts again from i, which is
    // untouched. Any other character ends the number, so "12:30" gives 12.
    if (digits > 0 && (j == text.size() || (text[j] != '.' && (text[j] < '0' || text[j] > '9')))) {
      float result = static_cast<float>(static_cast<double>(whole));
      return negative ? -result : result;
    }
  }
  double value = 0.0;
  double scale = 1.0;
  bool point = false;
  int digitsSeen = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c >= '0' && c <= '9') {
      if (point) {
        scale /= 10.0;
        value += (c - '0') * scale;
      } else {
        value = value * 10.0 + (c - '0');
        // The cap keeps a very long run of digits from growing to infinity; the result is cut to
        // FLT_MAX before it becomes a float.
        if (value > 1e300) value = 1e300;
      }
      ++digitsSeen;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digitsSeen == 0) return 0.0f;
  if (value > FLT_MAX) value = FLT_MAX;
  float result = static_cast<float>(value);
  return negative ? -result : result;
}

long long RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  // The limits lie just inside the range of long long (about 9.223e18), because converting a
  // double beyond it is undefined.
  if (value >= 9.2e18) return 9200000000000000000LL;
  if (value <= -9.2e18) return -9200000000000000000LL;
  // nearbyint follows the current rounding mode, by default half to even: 2.5 gives 2 and 3.5
  // gives 4.
  return static_cast<long long>(std::nearbyint(value));
}

int SharePercent(double part, double total) {
  // Written as a negation so that a NaN total also gives 0.
  if (!(total > 0.0)) return 0;
  double share = std::floor(100.0 * part / total);
  if (share > 2e9) return 2000000000;
  if (share < -2e9) return -2000000000;
  return static_cast<int>(share);
}

std::string DateDigits(float dateNumber) {
  std::string t = TrimmedNumberText(dateNumber);
  if (t.size() < 6) t.insert(0, 6 - t.size(), '0');
  return t;
}

int16_t AddInt16(int16_t a, int b) {
  // Unsigned arithmetic keeps the low 16 bits, so 32767 + 1 gives -32768 without signed overflow.
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(a) + static_cast<uint16_t>(b)));
}

}  // namespace kalo
