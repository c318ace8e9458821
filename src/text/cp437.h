// Code page 437, the PC's character set, shown as UTF-8 on a host
// terminal or in a host text.
#pragma once

#include <string>
#include <string_view>

namespace kalo {

// The UTF-8 form of one code page 437 character.
std::string_view Cp437Glyph(unsigned char ch);
// A code page 437 text in UTF-8.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace kalo
