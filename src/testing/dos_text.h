// Text files as the tests write them, made without the program's own
// helpers so that a helper that drifts shows.
#pragma once

#include <string>
#include <vector>

namespace kalo::testing {

// Lines joined with CR LF after each: the bytes of a DOS text file.
std::string Dos(const std::vector<std::string>& lines);

}  // namespace kalo::testing
