// The colours the scan shows log lines in: the PC's text colours by their
// numbers, 16 added for a blinking one. None is a line nothing recognised.
#pragma once

#include "platform/console.h"

namespace kalo {

enum class LineColor {
  None = 0,
  Blue = 1,
  Green = 2,
  Cyan = 3,
  Red = 4,
  Magenta = 5,
  Brown = 6,
  LightGrey = 7,
  DarkGrey = 8,
  LightBlue = 9,
  LightGreen = 10,
  LightCyan = 11,
  LightRed = 12,
  LightMagenta = 13,
  Yellow = 14,
  White = 15,
  BlinkingBlue = 17,        // a line nothing recognised, as it is shown
  BlinkingLightGreen = 26,
  BlinkingLightRed = 28,
};

// The colour's number (16 added for a blinking one).
constexpr int ColorNumber(LineColor c) { return static_cast<int>(c); }
// The colour as the console shows it: on black, blinking from 16 on.
constexpr Attribute AttributeOf(LineColor c) { return Attribute::OfForegroundNumber(static_cast<int>(c)); }

}  // namespace kalo
