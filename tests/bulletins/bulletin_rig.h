// The rig of the bulletin tests: files held in memory, the console's
// message lines collected, the random colours drawn from a fixed seed,
// every bulletin pair switched off (NONE.BBS / NONE.CLR) until a test
// names one, and matchers for colour files whose random colours cannot be
// known in advance.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "bulletins/writer.h"
#include "model/settings.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "testing/dos_text.h"
#include "testing/memory_file_system.h"

namespace kalo::bulletin_testing {

// The sequences as they appear in a colour file.
inline const std::string kEsc = "\x1b[";
inline const std::string kClear = kEsc + "2J";
inline const std::string kReset = kEsc + "0m";
inline const std::string kOnRed = kEsc + "1;37;41m";
inline const std::string kOnBlue = kEsc + "1;37;44m";
// In an expected colour line for MatchColorFile: any one of the seven
// random colours.
inline const std::string kAny = "\x01";
inline const char kBlock = static_cast<char>(219);

class MessageLog : public ConsoleListener {
 public:
  void Message(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

struct BulletinRig {
  explicit BulletinRig(uint32_t seed = 1);
  // Names a bulletin's pair as the configuration would: base + extensions.
  void Name(BulletinId id, const std::string& base);
  // The file's bytes, "<missing>" when there is no such file.
  std::string File(const std::string& name) const;
  bool Has(const std::string& name) const { return fs.Find(name) != nullptr; }

  MemoryFileSystem fs;
  Console console;
  MessageLog log;
  Random random;
  ColorDraws colors{random};
  BulletinServices services{fs, console, colors};
  Settings settings;
};

// Compares a colour file with expected lines in which kAny stands for one
// random colour; the colours matched are added to `draws` in file order.
// Returns "" when they match, else the first difference.
std::string MatchColorFile(const std::string& actual, const std::vector<std::string>& expected,
                           std::vector<int>* draws = nullptr);

// A colour file with its sequences named: {CLS} clear, {R} reset, {RED}
// and {BLUE} the title bars, {C} any of the seven random colours.
std::string Skeleton(std::string text);

// The number (1 to 7) of a random colour's sequence; 0 for any other text.
int ColorNumber(const std::string& sequence);

// True when every four successive draws are four different colours.
bool FourInARowDiffer(const std::vector<int>& draws);

// `c` repeated n times.
std::string Repeat(char c, int n);
using testing::Dos;
// The lines of a DOS text file (a last line without CR LF is left out).
std::vector<std::string> Lines(const std::string& file);

}  // namespace kalo::bulletin_testing
