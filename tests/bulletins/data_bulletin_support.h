// A run held in memory for the download and ranking bulletins: fixed date
// and seed, every bulletin switched off until a test names its files, and
// the console's message lines kept.
#pragma once

#include <string>
#include <vector>

#include "driver/run.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "testing/memory_file_system.h"

namespace kalo::testing {

class MessageLog : public ConsoleListener {
 public:
  void Message(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

struct BulletinRun {
  explicit BulletinRun(const std::string& today = "06-15-1993")
      : clock(today), random(7), run(fs, console, clock, random) {
    console.SetListener(&messages);
    for (auto& pair : run.settings.bulletins) pair = {"NONE.BBS", "NONE.CLR"};
    run.settings.BBSNAME = "THE PIT";
  }
  void Enable(BulletinId id, const std::string& base) {
    run.settings.bulletins[id] = {base + ".BBS", base + ".CLR"};
  }
  std::string File(const std::string& name) const {
    const std::string* f = fs.Find(name);
    return f ? *f : std::string("<missing>");
  }

  MemoryFileSystem fs;
  Console console;
  FixedClock clock;
  Random random;
  Run run;
  MessageLog messages;
};

// A colour file with its sequences named: {CLS} clear, {R} reset, {RED}
// and {BLUE} the title bars, {C} any of the seven random colours.
inline std::string Skeleton(std::string text) {
  const std::pair<const char*, const char*> names[] = {
      {"\x1b[2J", "{CLS}"},        {"\x1b[0m", "{R}"},          {"\x1b[1;37;41m", "{RED}"},
      {"\x1b[1;37;44m", "{BLUE}"}, {"\x1b[0;31;40m", "{C}"},    {"\x1b[1;37;40m", "{C}"},
      {"\x1b[0;36;40m", "{C}"},    {"\x1b[1;35;40m", "{C}"},    {"\x1b[1;33;40m", "{C}"},
      {"\x1b[1;32;40m", "{C}"},    {"\x1b[1;34;40m", "{C}"}};
  for (const auto& [seq, name] : names) {
    for (size_t at = text.find(seq); at != std::string::npos; at = text.find(seq, at)) {
      text.replace(at, std::string(seq).size(), name);
    }
  }
  return text;
}

}  // namespace kalo::testing
