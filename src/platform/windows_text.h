// Texts across the Windows API, which speaks UTF-16: host paths and
// settings are UTF-8 inside the program.
#pragma once

#include <string>
#include <string_view>

namespace kalo {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// The text of a Windows error code, for a message: the usual ones in the
// same words as on the other hosts ("No such file or directory"), any
// other one as the system says it in English.
std::string WindowsErrorText(unsigned long error);

}  // namespace kalo
