// Text operations in the manner of the DOS program: 1-based positions,
// searches that answer 0 when nothing is found, and cuts that never fail
// (a cut outside the text gives the part that exists, possibly empty).
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace kalo {

// Position (from 1) of the first occurrence of `needle` in `text` at or
// after position `start`; 0 when there is none. Inline, so that a needle
// given as a literal is worked out once, when the program is compiled: the
// scan looks for several in every line of the log.
inline int Instr(std::string_view text, std::string_view needle, int start = 1) {
  if (start < 1) start = 1;
  const size_t from = static_cast<size_t>(start - 1);
  if (from > text.size()) return 0;
  const size_t n = needle.size();
  if (n == 0) return start;
  if (text.size() - from < n) return 0;
  // The search jumps from one occurrence of a key character of the needle
  // to the next and compares the rest in place. Blanks and lower-case
  // letters are the commonest characters of a log line, so the key is the
  // needle's first other character ("added to BBS" is looked for by its
  // "B"), else its first non-blank (" at " by its "a").
  size_t anchor = 0;
  while (anchor < n && ((needle[anchor] >= 'a' && needle[anchor] <= 'z') || needle[anchor] == ' ')) ++anchor;
  if (anchor == n) {
    anchor = 0;
    while (anchor + 1 < n && needle[anchor] == ' ') ++anchor;
  }
  const char key = needle[anchor];
  const char* const begin = text.data();
  const char* const firstKey = begin + from + anchor;          // the key of a match at `from`
  const char* const lastKey = begin + (text.size() - n) + anchor;  // ... at the last start
  for (const char* p = firstKey;; ++p) {
    p = static_cast<const char*>(std::memchr(p, key, static_cast<size_t>(lastKey - p) + 1));
    if (!p) return 0;
    const char* match = p - anchor;
    size_t k = 0;
    while (k < n && match[k] == needle[k]) ++k;
    if (k == n) return static_cast<int>(match - begin) + 1;
    if (p == lastKey) return 0;
  }
}

// `length` characters from position `start` (1-based); a negative length
// or a start past the end gives the empty text.
std::string Mid(std::string_view text, int start, int length);
// Everything from position `start` to the end.
std::string Mid(std::string_view text, int start);
std::string Left(std::string_view text, int length);
std::string Right(std::string_view text, int length);

// Blanks (only the character 32) removed at the ends.
std::string TrimBlanks(std::string_view text);

// ASCII letters upper-cased; bytes above 127 unchanged.
std::string UpperCase(std::string_view text);
// The same into `out`, in the room it has.
void SetUpperCase(std::string& out, std::string_view text);

// A count and what it counts: "1 call", "2 calls".
std::string CountText(long long n, std::string_view one, std::string_view many);

// `text` blank padded on the right to `width`, or cut to `width`.
std::string PadOrCut(std::string_view text, size_t width);
// `text` blank padded on the right to at least `width` (never cut).
std::string PadRight(std::string_view text, size_t width);

// The same cuts and trims as views on the text, without copies; inline,
// as the scan makes several on every line of the log.
inline std::string_view MidView(std::string_view text, int start, int length) {
  if (length <= 0) return {};
  if (start < 1) {
    length += start - 1;
    start = 1;
    if (length <= 0) return {};
  }
  size_t from = static_cast<size_t>(start - 1);
  if (from >= text.size()) return {};
  return text.substr(from, static_cast<size_t>(length));
}

inline std::string_view LeftView(std::string_view text, int length) {
  if (length <= 0) return {};
  return text.substr(0, static_cast<size_t>(length));
}

inline std::string_view RightView(std::string_view text, int length) {
  if (length <= 0) return {};
  size_t n = static_cast<size_t>(length);
  if (n >= text.size()) return text;
  return text.substr(text.size() - n);
}

inline std::string_view MidView(std::string_view text, int start) {
  if (start < 1) start = 1;
  size_t from = static_cast<size_t>(start - 1);
  if (from >= text.size()) return {};
  return text.substr(from);
}

inline std::string_view TrimLeftView(std::string_view text) {
  size_t b = 0;
  while (b < text.size() && text[b] == ' ') ++b;
  return text.substr(b);
}

inline std::string_view TrimRightView(std::string_view text) {
  size_t e = text.size();
  while (e > 0 && text[e - 1] == ' ') --e;
  return text.substr(0, e);
}

inline std::string_view TrimBlanksView(std::string_view text) { return TrimRightView(TrimLeftView(text)); }

// Blanks and NUL bytes removed in front (a callers log's NUL bytes are no
// text: a board that writes at its own place in a log made shorter under
// it leaves a run of them).
inline std::string_view TrimLeftBlanksAndNulsView(std::string_view text) {
  size_t b = 0;
  while (b < text.size() && (text[b] == ' ' || text[b] == '\0')) ++b;
  return text.substr(b);
}

// Makes `text` hold `view` (which must not lie inside `text`), in the room
// it has: cheaper than assign, which allows for such overlaps.
inline void SetText(std::string& text, std::string_view view) {
  text.clear();
  text.append(view);
}

// True when the first characters of `text`, ASCII letters upper-cased, are
// `upper`.
inline bool UpperPrefixIs(std::string_view text, std::string_view upper) {
  if (text.size() < upper.size()) return false;
  for (size_t i = 0; i < upper.size(); ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

// Instr over `text` with its ASCII letters upper-cased; `upper` is upper
// case.
int InstrUpper(std::string_view text, std::string_view upper);

// True when `text` begins with `prefix` (exactly). The first characters
// are compared before the rest: most lines of the log differ there.
inline bool StartsWith(std::string_view text, std::string_view prefix) {
  if (prefix.empty()) return true;
  if (text.size() < prefix.size() || text[0] != prefix[0]) return false;
  return std::memcmp(text.data() + 1, prefix.data() + 1, prefix.size() - 1) == 0;
}

}  // namespace kalo
