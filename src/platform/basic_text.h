// Text operations in the manner of the DOS program: 1-based positions,
// searches that answer 0 when nothing is found, and cuts that never fail
// (a cut outside the text gives the part that exists, possibly empty).
#pragma once

#include <string>
#include <string_view>

namespace kalo {

// Position (from 1) of the first occurrence of `needle` in `text` at or
// after position `start`; 0 when there is none.
int Instr(std::string_view text, std::string_view needle, int start = 1);

// `length` characters from position `start` (1-based); a negative length
// or a start past the end gives the empty text.
std::string Mid(std::string_view text, int start, int length);
// The same cuts as views on the text, without copies.
std::string_view MidView(std::string_view text, int start, int length);
std::string_view LeftView(std::string_view text, int length);
std::string_view RightView(std::string_view text, int length);
std::string_view MidView(std::string_view text, int start);
// Everything from position `start` to the end.
std::string Mid(std::string_view text, int start);
std::string Left(std::string_view text, int length);
std::string Right(std::string_view text, int length);

// Blanks (only the character 32) removed at the ends.
std::string TrimBlanks(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);
std::string_view TrimBlanksView(std::string_view text);
std::string_view TrimLeftView(std::string_view text);
std::string_view TrimRightView(std::string_view text);

// ASCII letters upper-cased; bytes above 127 unchanged.
std::string UpperCase(std::string_view text);

bool StartsWith(std::string_view text, std::string_view prefix);

// `text` blank padded on the right to `width`, or cut to `width`.
std::string PadOrCut(std::string_view text, size_t width);
// `text` blank padded on the right to at least `width` (never cut).
std::string PadRight(std::string_view text, size_t width);

}  // namespace kalo
