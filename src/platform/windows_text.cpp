/*
 * Converts text between UTF-8 and UTF-16 and turns Windows error codes into short messages. Both
 * converters ask the system twice, first for the length and then to fill a string of exactly that
 * size. Common error codes get fixed wording; for the others the system's own text goes through
 * the UTF-8 converter and is tidied.
 */
#include "platform/windows_text.h"

#include <windows.h>

namespace kalo {

std::wstring WideFromUtf8(std::string_view text) {
  // The system call takes a length of zero as an error, so empty text is answered here.
  if (text.empty()) return {};
  // With the length given, the view needs no terminating NUL and the count includes none.
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string Utf8FromWide(std::wstring_view text) {
  if (text.empty()) return {};
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string WindowsErrorText(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
      return "Permission denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "in use by another program";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    case ERROR_WRITE_PROTECT:
      return "Read-only file system";
    default:
      break;
  }
  // English, whatever the system's language: the message goes on a code
  // page 437 screen.
  wchar_t* text = nullptr;
  // The system allocates the buffer and stores its address in `text`, hence the cast; it must be
  // released with LocalFree once copied.
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out;
  if (n > 0 && text) out = Utf8FromWide(std::wstring_view(text, n));
  if (text) ::LocalFree(text);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.' || out.back() == ' ')) {
    out.pop_back();
  }
  // Empty text counts as not ASCII, so a failed lookup also ends as a number, such as "Windows
  // error 1234".
  bool ascii = !out.empty();
  for (char c : out) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (!ascii) out = "Windows error " + std::to_string(error);
  return out;
}

}  // namespace kalo
