#include "text/basic_text.h"

namespace kalo {

std::string Mid(std::string_view text, int start, int length) {
  return std::string(MidView(text, start, length));
}

std::string Mid(std::string_view text, int start) { return std::string(MidView(text, start)); }

std::string Left(std::string_view text, int length) { return std::string(LeftView(text, length)); }

std::string Right(std::string_view text, int length) { return std::string(RightView(text, length)); }

std::string TrimLeft(std::string_view text) { return std::string(TrimLeftView(text)); }

std::string TrimRight(std::string_view text) { return std::string(TrimRightView(text)); }

std::string TrimBlanks(std::string_view text) { return std::string(TrimBlanksView(text)); }

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

int InstrUpper(std::string_view text, std::string_view upper) {
  if (upper.empty()) return 1;
  for (size_t at = 0; at + upper.size() <= text.size(); ++at) {
    if (UpperPrefixIs(text.substr(at), upper)) return static_cast<int>(at) + 1;
  }
  return 0;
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
