// A run held in memory for the bulletin tests: settings, counters and
// tables filled by the test, a fixed date and seed, the console's message
// lines collected, and a matcher for colour files whose random colours
// cannot be known in advance.
#pragma once

#include <string>
#include <vector>

#include "bulletins/writer.h"
#include "driver/run.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "testing/memory_file_system.h"

namespace kalo::bulletin_testing {

// The sequences as they appear in a colour file.
inline const std::string kEsc = "\x1b[";
inline const std::string kClear = kEsc + "2J";
inline const std::string kReset = kEsc + "0m";
inline const std::string kOnRed = kEsc + "1;37;41m";
inline const std::string kOnBlue = kEsc + "1;37;44m";
// In an expected colour line: any one of the seven random colours.
inline const std::string kAny = "\x01";
inline const char kBlock = static_cast<char>(219);

class MessageLog : public ConsoleListener {
 public:
  void Message(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

struct BulletinRun {
  explicit BulletinRun(const std::string& today = "06-15-1993", unsigned seed = 1)
      : clock(today), random(seed), run(fs, console, clock, random) {
    console.SetListener(&log);
    for (auto& pair : run.settings.bulletins) pair = {"NONE.BBS", "NONE.CLR"};
    run.doors = NewDoorTable();
    run.bulletins = NewBulletinTable();
    BuildAnsiSequences(run);
  }
  // Names a bulletin's pair as the configuration would: base + extensions.
  void Name(BulletinId id, const std::string& base) { run.settings.bulletins[id] = {base + ".BBS", base + ".CLR"}; }
  std::string File(const std::string& name) const {
    const std::string* f = fs.Find(name);
    return f ? *f : std::string();
  }
  bool Has(const std::string& name) const { return fs.Find(name) != nullptr; }

  MemoryFileSystem fs;
  Console console;
  MessageLog log;
  FixedClock clock;
  Random random;
  Run run;
};

// Compares a colour file with expected lines in which kAny stands for one
// random colour; the colours matched are added to `draws` in file order.
// Returns "" when they match, else the first difference.
std::string MatchColorFile(const std::string& actual, const std::vector<std::string>& expected,
                           std::vector<int>* draws = nullptr);

// True when every four successive draws are four different colours.
bool FourInARowDiffer(const std::vector<int>& draws);

// `c` repeated n times.
std::string Repeat(char c, int n);

}  // namespace kalo::bulletin_testing
