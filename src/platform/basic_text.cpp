/*
 * Cuts, trims, pads and upper-cases text, with positions counted from 1. The View functions do the
 * cutting and return a part of the caller's text, which must outlive the view; their namesakes
 * without View copy that part into a string. Lengths and starts are checked while still signed,
 * before they become size_t.
 */
#include "platform/basic_text.h"

namespace kalo {

std::string_view MidView(std::string_view text, int start, int length) {
  if (length <= 0) return {};
  // Positions before 1 use up length without giving characters: start -1 and length 4 cover
  // positions -1 to 2, which leaves length 2 from position 1.
  if (start < 1) {
    length += start - 1;
    start = 1;
    if (length <= 0) return {};
  }
  size_t from = static_cast<size_t>(start - 1);
  // substr throws for a start past the end, so that case is answered here; a length past the end
  // it cuts itself.
  if (from >= text.size()) return {};
  return text.substr(from, static_cast<size_t>(length));
}

std::string_view LeftView(std::string_view text, int length) {
  if (length <= 0) return {};
  return text.substr(0, static_cast<size_t>(length));
}

std::string_view RightView(std::string_view text, int length) {
  if (length <= 0) return {};
  size_t n = static_cast<size_t>(length);
  if (n >= text.size()) return text;
  return text.substr(text.size() - n);
}

std::string Mid(std::string_view text, int start, int length) {
  return std::string(MidView(text, start, length));
}

std::string_view MidView(std::string_view text, int start) {
  if (start < 1) start = 1;
  size_t from = static_cast<size_t>(start - 1);
  if (from >= text.size()) return {};
  return text.substr(from);
}

std::string Mid(std::string_view text, int start) { return std::string(MidView(text, start)); }

std::string Left(std::string_view text, int length) { return std::string(LeftView(text, length)); }

std::string Right(std::string_view text, int length) { return std::string(RightView(text, length)); }

std::string_view TrimLeftView(std::string_view text) {
  size_t b = 0;
  while (b < text.size() && text[b] == ' ') ++b;
  return text.substr(b);
}

std::string_view TrimRightView(std::string_view text) {
  size_t e = text.size();
  while (e > 0 && text[e - 1] == ' ') --e;
  return text.substr(0, e);
}

std::string_view TrimBlanksView(std::string_view text) { return TrimRightView(TrimLeftView(text)); }

std::string TrimLeft(std::string_view text) { return std::string(TrimLeftView(text)); }

std::string TrimRight(std::string_view text) { return std::string(TrimRightView(text)); }

std::string TrimBlanks(std::string_view text) { return std::string(TrimBlanksView(text)); }

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Plain range checks, unlike toupper, do not depend on the locale.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // A text shorter than the prefix gives a shorter piece and so compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

std::string PadOrCut(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string PadRight(std::string_view text, size_t width) {
  std::string out(text);
  if (out.size() < width) out.resize(width, ' ');
  return out;
}

}  // namespace kalo
