// The REN, COPY and DEL commands of the month end, carried out by the
// program itself; a command that fails changes nothing and goes unnoticed.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/dos_commands.h"
#include "platform/memory_file_system.h"

namespace kalo {
namespace {

using Files = std::map<std::string, std::string>;

Files Contents(const MemoryFileSystem& fs) {
  Files out;
  for (const auto& [name, bytes] : fs.Files()) out[name] = *bytes;
  return out;
}

TEST(RunDosCommand, EachCommandHasItsEffectOrNone) {
  struct Case {
    const char* command;
    Files before;
    Files after;
  };
  const std::vector<Case> cases = {
      {"REN KALODN01.LOG KALODN02.LOG", {{"KALODN01.LOG", "1"}}, {{"KALODN02.LOG", "1"}}},
      // the new name is in the file's own folder
      {"REN SF\\CALLERS.LOG Jun93.LOG", {{"SF\\CALLERS.LOG", "log"}}, {{"SF\\JUN93.LOG", "log"}}},
      // a taken name: nothing happens
      {"REN KALODN02.LOG KALODN03.LOG",
       {{"KALODN02.LOG", "2"}, {"KALODN03.LOG", "3"}},
       {{"KALODN02.LOG", "2"}, {"KALODN03.LOG", "3"}}},
      {"REN MISSING.LOG KALODN03.LOG", {{"X", "x"}}, {{"X", "x"}}},
      {"COPY NEW.LOG SF\\CALLERS.LOG",
       {{"NEW.LOG", "new"}, {"SF\\CALLERS.LOG", "old and longer"}},
       {{"NEW.LOG", "new"}, {"SF\\CALLERS.LOG", "new"}}},
      {"copy KALONEWU.LST KALONEWU.Jun", {{"KALONEWU.LST", "[ ] A"}},
       {{"KALONEWU.LST", "[ ] A"}, {"KALONEWU.JUN", "[ ] A"}}},
      {"COPY MISSING.LOG X", {{"X", "x"}}, {{"X", "x"}}},
      {"DEL NEW.LOG", {{"NEW.LOG", "n"}, {"X", "x"}}, {{"X", "x"}}},
      {"DEL NEW.LOG", {{"X", "x"}}, {{"X", "x"}}},
      {"FORMAT C:", {{"X", "x"}}, {{"X", "x"}}},
      {"", {{"X", "x"}}, {{"X", "x"}}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    fs.AddFolder("SF");
    for (const auto& [name, bytes] : c.before) fs.SetFile(name, bytes);
    RunDosCommand(fs, c.command);
    EXPECT_EQ(Contents(fs), c.after) << c.command;
  }
}

}  // namespace
}  // namespace kalo
