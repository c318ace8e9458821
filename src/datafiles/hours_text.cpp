#include "datafiles/hours_text.h"

#include <cmath>

#include "platform/number_text.h"

namespace kalo {

std::string HoursText(float minutes) {
  float q = static_cast<float>(static_cast<double>(minutes) / 60.0);
  // q * 10 is taken exactly: only the division is rounded.
  double t = std::floor(static_cast<double>(q) * 10.0);
  float hours = static_cast<float>(t * static_cast<double>(0.1f));
  std::string text = NumberText(hours);
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

}  // namespace kalo
