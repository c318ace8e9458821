/*
 * Joins lines into DOS text; no lines at all give an empty string.
 */
#include "testing/dos_text.h"

namespace kalo::testing {

std::string Dos(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

}  // namespace kalo::testing
