#include "bulletins/common_lines.h"

#include <algorithm>

#include "bulletins/writer.h"
#include "text/number_text.h"

namespace kalo {

std::string PeriodLine(float newUsers, bool showNewUsers) {
  std::string text = "Period Starting" + std::string(44, ' ') + "Period Ending";
  if (showNewUsers) OverwriteAt(text, 32, "New Users = " + NumberText(newUsers));
  return CenterTitle(text);
}

// A share far above 100% (counters of a damaged KALOSCOP.DAT) would ask
// for a bar of up to two thousand million characters; no bar is longer
// than the longest text a line can hold.
constexpr int kLongestBar = 32767;

std::string Bar(const std::string& barChar, int length) {
  std::string b;
  for (int i = 0; i < std::min(length, kLongestBar); ++i) b += barChar;
  return b;
}

// Raising the scale from 1 until the longest bar fits gives the same scale
// as trying every bar in turn, since a bar only shortens as the scale grows.
int FindScale(const int* shares, int count, int limit) {
  int longest = 0;
  for (int i = 0; i < count; ++i) longest = std::max(longest, shares[i]);
  return longest / (limit + 1) + 1;
}

}  // namespace kalo
