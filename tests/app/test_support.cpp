#include "test_support.h"

#include <fstream>
#include <sstream>

namespace kalo::testing {

std::string FixtureBytes(const std::string& relativePath) {
  std::ifstream in(std::string(KALOSCOPE_FIXTURES) + "/" + relativePath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace kalo::testing
