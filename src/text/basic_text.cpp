#include "text/basic_text.h"

#include <cstring>

namespace kalo {

std::string Mid(std::string_view text, int start, int length) {
  return std::string(MidView(text, start, length));
}

std::string Mid(std::string_view text, int start) { return std::string(MidView(text, start)); }

std::string Left(std::string_view text, int length) { return std::string(LeftView(text, length)); }

std::string Right(std::string_view text, int length) { return std::string(RightView(text, length)); }

std::string TrimBlanks(std::string_view text) { return std::string(TrimBlanksView(text)); }

std::string CountText(long long n, std::string_view one, std::string_view many) {
  std::string text = std::to_string(n) + " ";
  text += n == 1 ? one : many;
  return text;
}

std::string UpperCase(std::string_view text) {
  std::string out;
  SetUpperCase(out, text);
  return out;
}

void SetUpperCase(std::string& out, std::string_view text) {
  out.resize(text.size());
  char* upper = out.data();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
}

namespace {

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

int InstrUpper(std::string_view text, std::string_view upper) {
  const size_t n = upper.size();
  if (n == 0) return 1;
  if (text.size() < n) return 0;
  // Only places where one character of the needle matches are compared
  // further: its first character that is neither a letter nor a blank
  // (the "-" of "NET-MAIL", found by a fast search), else its first
  // letter, in either case.
  size_t k = 0;
  while (k < n && (IsUpperLetter(upper[k]) || upper[k] == ' ')) ++k;
  const bool letter = k == n;
  if (letter) {
    k = 0;
    while (k + 1 < n && !IsUpperLetter(upper[k])) ++k;
  }
  const char key = upper[k];
  const char otherCase = letter && IsUpperLetter(key) ? static_cast<char>(key - 'A' + 'a') : key;
  const char* const begin = text.data();
  const char* const lastKey = begin + (text.size() - n) + k;  // the key of a match at the last start
  for (const char* p = begin + k; p <= lastKey; ++p) {
    if (letter) {
      if (*p != key && *p != otherCase) continue;
    } else {
      p = static_cast<const char*>(std::memchr(p, key, static_cast<size_t>(lastKey - p) + 1));
      if (!p) return 0;
    }
    const char* start = p - k;
    if (UpperPrefixIs(std::string_view(start, n), upper)) return static_cast<int>(start - begin) + 1;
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
