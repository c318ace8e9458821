// Helpers shared by the tests: in-memory runs of the whole program, and
// files of the fixtures folder.
#pragma once

#include <string>
#include <vector>

#include "app/run_sequence.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "testing/dos_text.h"
#include "testing/memory_file_system.h"

namespace kalo::testing {

// A whole run on files held in memory, with a fixed date and seed.
struct MemoryRun {
  MemoryFileSystem fs;
  Console console;
  RunOutcome outcome;
  RunOutcome Go(const std::string& today = "06-15-1993", unsigned seed = 1, const RunOptions& options = {}) {
    FixedClock clock(today);
    Random random(seed);
    outcome = RunKaloscope(fs, console, clock, random, "000000", options);
    return outcome;
  }
  // The file's bytes ("" when missing) and whether it exists.
  std::string File(const std::string& name) const {
    const std::string* f = fs.Find(name);
    return f ? *f : std::string();
  }
  bool Has(const std::string& name) const { return fs.Find(name) != nullptr; }
};

// One call of a new user in the callers log, date MM-DD-YY, at 2400 baud.
std::string Call(int number, const std::string& name, const std::string& date);

// The bytes of a file below tests/fixtures.
std::string FixtureBytes(const std::string& relativePath);

}  // namespace kalo::testing
