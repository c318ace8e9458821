/*
 * Checks colour files and random draws for tests that work on a whole run. The matcher accepts any
 * of seven sequences wherever the expected text holds the marker byte, and passes their numbers on
 * for the repeat check.
 */
#include "bulletin_test_support.h"

#include <set>

namespace kalo::bulletin_testing {

namespace {

// Slot 0 is a filler, so indexes 1 to 7 are the colour numbers and 0 can mean no match.
const char* const kColors[8] = {"",           "0;31;40m", "1;37;40m", "0;36;40m",
                                "1;35;40m",   "1;33;40m", "1;32;40m", "1;34;40m"};

// Makes control and high bytes readable in failure messages; CR, for example, becomes <13>.
std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == 0x1b) {
      out += "<ESC>";
    } else if (c == 0x01) {
      out += "<ANY>";
    } else if (c < 32 || c > 126) {
      out += "<" + std::to_string(c) + ">";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

std::string MatchColorFile(const std::string& actual, const std::vector<std::string>& expected,
                           std::vector<int>* draws) {
  // Offset in the whole file, carried from line to line; lineStart turns it into a position within
  // the line.
  size_t at = 0;
  for (size_t n = 0; n < expected.size(); ++n) {
    const std::string& want = expected[n];
    size_t lineStart = at;
    for (size_t i = 0; i < want.size(); ++i) {
      if (want[i] == '\x01') {
        int found = 0;
        for (int c = 1; c <= 7; ++c) {
          std::string seq = kEsc + kColors[c];
          if (actual.compare(at, seq.size(), seq) == 0) {
            found = c;
            at += seq.size();
            break;
          }
        }
        if (!found) {
          return "line " + std::to_string(n + 1) + ": no random colour at character " + std::to_string(at - lineStart + 1) +
                 "\n  expected [" + Printable(want) + "]\n  actual   [" +
                 Printable(actual.substr(lineStart, actual.find("\r\n", lineStart) - lineStart)) + "]";
        }
        // The number is stored at once, so a later difference leaves the earlier draws in the
        // list.
        if (draws) draws->push_back(found);
      } else if (at >= actual.size() || actual[at] != want[i]) {
        return "line " + std::to_string(n + 1) + " differs at character " + std::to_string(at - lineStart + 1) +
               "\n  expected [" + Printable(want) + "]\n  actual   [" +
               Printable(actual.substr(lineStart, actual.find("\r\n", lineStart) - lineStart)) + "]";
      } else {
        ++at;
      }
    }
    if (actual.compare(at, 2, "\r\n") != 0) {
      return "line " + std::to_string(n + 1) + " goes on after the expected text: [" +
             Printable(actual.substr(lineStart, actual.find("\r\n", lineStart) - lineStart)) + "]";
    }
    at += 2;
  }
  // Catches text left after the last expected line and quotes at most 120 bytes of it.
  if (at != actual.size()) return "the file has more lines than expected: [" + Printable(actual.substr(at, 120)) + "]";
  return "";
}

bool FourInARowDiffer(const std::vector<int>& draws) {
  for (size_t i = 0; i + 3 < draws.size(); ++i) {
    // A set drops duplicates: 1, 2, 3, 1 leaves three members and fails.
    std::set<int> four(draws.begin() + static_cast<long>(i), draws.begin() + static_cast<long>(i) + 4);
    if (four.size() != 4) return false;
  }
  return true;
}

// A negative n gives an empty string; cast directly, it would become a huge size.
std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n > 0 ? n : 0), c); }

}  // namespace kalo::bulletin_testing
