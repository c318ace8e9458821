/*
 * Builds callers log text and reads fixture files for the tests.
 */
#include "test_support.h"

#include <fstream>
#include <sstream>

namespace kalo::testing {

std::string Call(int number, const std::string& name, const std::string& date) {
  return Dos({"CALLER # " + std::to_string(number), name + " called at 10:00:00 on " + date + " at 2400 Baud.",
              "NEW USER", name + " off at 10:20:00"});
}

// Binary mode keeps CR LF pairs unchanged; a file that cannot be opened gives an empty string.
std::string FixtureBytes(const std::string& relativePath) {
  std::ifstream in(std::string(KALOSCOPE_FIXTURES) + "/" + relativePath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace kalo::testing
