// Kaloscope: callers-log statistics and bulletins for a Spitfire BBS.
// Takes no arguments; run it in the BBS folder that holds KALOSCOP.CFG.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "driver/run_sequence.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/host_file_system.h"
#include "platform/number_text.h"
#include "platform/text_file.h"

namespace {

const char* const kVersion = "Kaloscope 4.0";

const char* const kUsage =
    "Usage: kaloscope\n"
    "\n"
    "Reads the Spitfire callers log named in KALOSCOP.CFG (in the current\n"
    "folder), counts the calls not yet counted and rewrites the statistics\n"
    "bulletins. It takes no arguments and asks nothing.\n"
    "\n"
    "Settings (environment):\n"
    "  KALOSCOPE_TODAY=MM-DD-YYYY  the date to use instead of the clock\n"
    "  KALOSCOPE_SEED=N            seed for the random bulletin colours\n"
    "  KALOSCOPE_SCREEN=FILE       write the final screen to FILE\n"
    "  KALOSCOPE_DRIVE_X=DIR       host folder that stands for drive X:\n"
    "\n"
    "Exit codes: 0 done, 1 the run stopped on an error, 2 bad arguments.\n";

// Plain lines for a pipe, a file or a scheduled job: the messages only.
class PlainFrontEnd : public kalo::ConsoleListener {
 public:
  // Strips blanks at both ends, but not tabs, and drops a line that is then empty, so that the
  // screen's spacing does not reach a log.
  void Message(std::string_view line) override {
    std::string text(line);
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.empty()) return;
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
  }
};

}  // namespace

// A bad argument or date returns 2 before RunKaloscope is called, so neither can leave a half-done
// run behind.
int main(int argc, char** argv) {
  if (argc > 1) {
    // The options count only when they stand alone: --help with a second argument falls through to
    // the error below.
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("%s\n", kVersion);
      return 0;
    }
    std::fprintf(stderr, "kaloscope: takes no arguments (see kaloscope --help)\n");
    return 2;
  }

  // Chosen before the seed, which may be taken from this clock.
  std::unique_ptr<kalo::Clock> clock;
  if (auto today = kalo::ProcessEnvironment("KALOSCOPE_TODAY")) {
    if (!kalo::IsDosDate(*today)) {
      std::fprintf(stderr, "kaloscope: KALOSCOPE_TODAY must be a date MM-DD-YYYY, not \"%s\"\n",
                   today->c_str());
      return 2;
    }
    clock = std::make_unique<kalo::FixedClock>(*today);
  } else {
    clock = std::make_unique<kalo::SystemClock>();
  }
  uint32_t seed;
  if (auto s = kalo::ProcessEnvironment("KALOSCOPE_SEED")) {
    // Only the leading number is used: 12abc seeds with 12, and text without a number seeds with
    // 0.
    seed = static_cast<uint32_t>(std::strtoul(s->c_str(), nullptr, 10));
  } else {
    // Three decimals of the time survive the cast: 3661.25 gives the seed 3661250.
    seed = static_cast<uint32_t>(clock->TimeOfDay() * 1000.0);
  }
  kalo::Random random(seed);

  char cwd[4096];
  // A path that does not fit the buffer makes getcwd fail as well, and the run ends with 1 before
  // any file is opened.
  if (!::getcwd(cwd, sizeof cwd)) {
    std::perror("kaloscope: current folder");
    return 1;
  }
  kalo::HostFileSystem fs(cwd, kalo::ProcessEnvironment);

  kalo::Console console;
  PlainFrontEnd plain;
  // Set before the run so that its first messages are printed too; the console gets a pointer, so
  // plain has to outlive the run.
  console.SetListener(&plain);

  kalo::RunOutcome outcome = kalo::RunKaloscope(fs, console, *clock, random);
  // Output to a pipe or file is buffered, so without this flush the error line on stderr could
  // appear ahead of the messages that led to it.
  std::fflush(stdout);
  if (outcome.exitCode != 0) std::fprintf(stderr, "kaloscope: %s\n", outcome.error.c_str());

  // The screen is written after a failed run too, when it may help most. A file that cannot be
  // opened is passed over and leaves the exit code as the run set it.
  if (auto screen = kalo::ProcessEnvironment("KALOSCOPE_SCREEN")) {
    if (FILE* f = std::fopen(screen->c_str(), "wb")) {
      std::string dump = console.Dump();
      std::fwrite(dump.data(), 1, dump.size(), f);
      std::fclose(f);
    }
  }
  return outcome.exitCode;
}
