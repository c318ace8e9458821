// Minutes on line shown as hours with one decimal, cut and not rounded.
#pragma once

#include <string>

#include "text/number_text.h"

namespace kalo {

// The number text of the hours (" .7", " 1.5", " 1.0"), worked in single
// precision as the bulletins always showed it: q = minutes / 60 as a
// single value, t = floor(q * 10), hours = t * 0.1 as a single value; ".0"
// is appended when the text has no point. Because q is rounded to single
// precision some values come out a tenth low (42 minutes give .6).
std::string HoursText(float minutes);
// Room for the longest hours text.
constexpr size_t kHoursTextRoom = kNumberTextRoom + 2;
// Writes the hours text at `out`, with blanks in front of it up to `width`
// characters; returns its end. `out` has room for the larger of
// kHoursTextRoom and `width` characters, and what lies in that room past
// the end may be overwritten.
char* WriteHoursText(float minutes, char* out, size_t width = 0);

}  // namespace kalo
