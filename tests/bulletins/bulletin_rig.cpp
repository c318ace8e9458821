/*
 * Prepares an in-memory setting for bulletin tests and checks the colour files written in it. The
 * matcher, the skeleton and the colour lookup share one table of seven sequences, so a colour's
 * number is its index there. A test names a pair, runs a writer, then compares the bytes or checks
 * the collected draws for repeats.
 */
#include "bulletin_rig.h"

#include <set>
#include <utility>

namespace kalo::bulletin_testing {

namespace {

// The seven random colours as the colour files hold them, written out
// here rather than taken from the writer.
const char* const kColors[8] = {"",           "0;31;40m", "1;37;40m", "0;36;40m",
                                "1;35;40m",   "1;33;40m", "1;32;40m", "1;34;40m"};

// The unsigned type keeps bytes above 127 positive, so the block character shows as <219>.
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

// Without a CR LF after start, the huge count makes substr run to the end of the file.
std::string LineAt(const std::string& file, size_t start) {
  return Printable(file.substr(start, file.find("\r\n", start) - start));
}

}  // namespace

// The member initializers have already run here, so colors and services are built on this rig's
// own random, fs and console.
BulletinRig::BulletinRig(uint32_t seed) : random(seed) {
  console.SetListener(&log);
  for (auto& pair : settings.bulletins) pair = {"NONE.BBS", "NONE.CLR", "NONE_BULL"};
  settings.bbsName = "THE PIT";
}

void BulletinRig::Name(BulletinId id, const std::string& base) {
  settings.bulletins[id] = {base + ".BBS", base + ".CLR", base + "_BULL"};
}

std::string BulletinRig::File(const std::string& name) const {
  const std::string* f = fs.Find(name);
  return f ? *f : std::string("<missing>");
}

// One offset walks the whole file and moves only past matched bytes, so it never passes the end
// and compare cannot throw. Draws matched before a difference stay in the list.
std::string MatchColorFile(const std::string& actual, const std::vector<std::string>& expected,
                           std::vector<int>* draws) {
  size_t at = 0;
  for (size_t n = 0; n < expected.size(); ++n) {
    const std::string& want = expected[n];
    const size_t lineStart = at;
    for (size_t i = 0; i < want.size(); ++i) {
      if (want[i] == '\x01') {
        int found = 0;
        for (int c = 1; c <= 7; ++c) {
          const std::string seq = kEsc + kColors[c];
          if (actual.compare(at, seq.size(), seq) == 0) {
            found = c;
            at += seq.size();
            break;
          }
        }
        if (!found) {
          // Positions count the bytes of sequences: after a matched 10-byte colour, the next
          // character is number 11.
          return "line " + std::to_string(n + 1) + ": no random colour at character " +
                 std::to_string(at - lineStart + 1) + "\n  expected [" + Printable(want) + "]\n  actual   [" +
                 LineAt(actual, lineStart) + "]";
        }
        if (draws) draws->push_back(found);
      } else if (at >= actual.size() || actual[at] != want[i]) {
        return "line " + std::to_string(n + 1) + " differs at character " + std::to_string(at - lineStart + 1) +
               "\n  expected [" + Printable(want) + "]\n  actual   [" + LineAt(actual, lineStart) + "]";
      } else {
        ++at;
      }
    }
    // At the end of the file compare sees no bytes, so a missing CR LF fails here too.
    if (actual.compare(at, 2, "\r\n") != 0) {
      return "line " + std::to_string(n + 1) + " goes on after the expected text: [" + LineAt(actual, lineStart) +
             "]";
    }
    at += 2;
  }
  if (at != actual.size()) return "the file has more lines than expected: [" + Printable(actual.substr(at, 120)) + "]";
  return "";
}

std::string Skeleton(std::string text) {
  std::vector<std::pair<std::string, std::string>> names = {
      {kClear, "{CLS}"}, {kReset, "{R}"}, {kOnRed, "{RED}"}, {kOnBlue, "{BLUE}"}};
  for (int c = 1; c <= 7; ++c) names.emplace_back(kEsc + kColors[c], "{C}");
  for (const auto& [seq, name] : names) {
    // The search may resume at the replacement because no name contains an escape byte.
    for (size_t at = text.find(seq); at != std::string::npos; at = text.find(seq, at)) text.replace(at, seq.size(), name);
  }
  return text;
}

int ColorNumber(const std::string& sequence) {
  for (int c = 1; c <= 7; ++c) {
    if (sequence == kEsc + kColors[c]) return c;
  }
  return 0;
}

bool FourInARowDiffer(const std::vector<int>& draws) {
  // Adding 3 to i avoids unsigned wrap-around, so fewer than four draws give true.
  for (size_t i = 0; i + 3 < draws.size(); ++i) {
    std::set<int> four(draws.begin() + static_cast<long>(i), draws.begin() + static_cast<long>(i) + 4);
    if (four.size() != 4) return false;
  }
  return true;
}

std::string Repeat(char c, int n) { return std::string(static_cast<size_t>(n > 0 ? n : 0), c); }

std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> lines;
  // An empty line yields an empty entry: "a", CR LF, CR LF gives "a" and "".
  for (size_t at = 0, end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(file.substr(at, end - at));
  return lines;
}

}  // namespace kalo::bulletin_testing
