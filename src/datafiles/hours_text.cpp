#include "datafiles/hours_text.h"

#include <cmath>

#include "platform/number_text.h"

namespace kalo {

namespace {

// The hours text of `tenths` / 10 written straight from the digits: " 12.5",
// " .5". Used only when the float `hours` is so close to that value that its
// seven significant digits are those digits (else the general form).
bool TenthsText(long tenths, float hours, std::string& text) {
  if (tenths <= 0 || tenths >= 100000 || tenths % 10 == 0) return false;
  double exact = static_cast<double>(tenths) / 10.0;
  double unit = exact >= 1000 ? 1e-3 : exact >= 100 ? 1e-4 : exact >= 10 ? 1e-5 : exact >= 1 ? 1e-6 : 1e-7;
  if (!(std::fabs(static_cast<double>(hours) - exact) < 0.4 * unit)) return false;
  char buf[16];
  char* end = buf + sizeof buf;
  char* p = end;
  *--p = static_cast<char>('0' + tenths % 10);
  *--p = '.';
  for (long whole = tenths / 10; whole != 0; whole /= 10) *--p = static_cast<char>('0' + whole % 10);
  *--p = ' ';
  text.assign(p, end);
  return true;
}

}  // namespace

std::string HoursText(float minutes) {
  float q = static_cast<float>(static_cast<double>(minutes) / 60.0);
  // q * 10 is taken exactly: only the division is rounded.
  double t = std::floor(static_cast<double>(q) * 10.0);
  float hours = static_cast<float>(t * static_cast<double>(0.1f));
  std::string text;
  if (t > 0 && t < 100000 && TenthsText(static_cast<long>(t), hours, text)) return text;
  text = NumberText(hours);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

}  // namespace kalo
