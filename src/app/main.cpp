// Kaloscope: callers-log statistics and bulletins for a Spitfire BBS.
// Takes no arguments; run it in the BBS folder that holds KALOSCOP.CFG.

#include <chrono>
#include <cstdio>
#include <random>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/history_rebuild.h"
#include "app/run_sequence.h"
#include "app/version.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/host_file_system.h"
#include "platform/standard_output.h"
#include "platform/stop_signals.h"

namespace {

const char* const kVersion = "Kaloscope " KALOSCOPE_VERSION;

const char* const kUsage =
    "Usage: kaloscope\n"
    "       kaloscope --rebuild-history\n"
    "\n"
    "Reads the Spitfire callers log named in KALOSCOP.CFG (in the current\n"
    "folder), counts the calls not yet counted and rewrites the statistics\n"
    "bulletins. It takes no arguments and asks nothing.\n"
    "\n"
    "--rebuild-history counts the finished months' callers logs kept beside\n"
    "the callers log (Jan93.LOG ...) and adds each month that KALOHIST.CSV\n"
    "lacks; the months it has stay as they are.\n"
    "\n"
    "Settings (environment):\n"
    "  KALOSCOPE_TODAY=MM-DD-YYYY  the date to use instead of the clock\n"
    "  KALOSCOPE_SEED=N            seed for the random bulletin colours\n"
    "  KALOSCOPE_SCREEN=FILE       write the last screen to FILE\n"
    "  KALOSCOPE_DRIVE_X=DIR       host folder that stands for drive X:\n"
    "  KALOSCOPE_READ_WHOLE_LOG=1  read the callers log from its first line, not\n"
    "                              from where the last run stopped\n"
    "\n"
    "Exit codes: 0 done, 1 the run stopped (an error, or SIGINT, SIGTERM or SIGHUP;\n"
    "nothing of it was saved then, or the next run finishes it), 2 bad arguments,\n"
    "3 another Kaloscope run is in progress in this folder (try again later).\n";

// Six characters of 0-9 and A-Z that name the run's new files.
std::string NewRunId() {
  std::random_device device;
  uint32_t n = device() ^ static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string id;
  for (int i = 0; i < 6; ++i, n /= 36) id += digits[n % 36];
  return id;
}

bool AllDigits(const std::string& text) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Writes the screen dump to the file that KALOSCOPE_SCREEN names.
bool WriteScreenDump(const kalo::Console& console, const std::string& path) {
  FILE* f = kalo::OpenHostFile(kalo::HostPathFromUtf8(path), "wb");
  if (!f) return false;
  std::string dump = console.Dump();
  bool ok = std::fwrite(dump.data(), 1, dump.size(), f) == dump.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  bool rebuildHistory = false;
  if (argc == 2 && std::strcmp(argv[1], "--rebuild-history") == 0) {
    rebuildHistory = true;
  } else if (argc > 1) {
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
  uint32_t seed = static_cast<uint32_t>(clock->TimeOfDay() * 1000.0);
  if (auto s = kalo::ProcessEnvironment("KALOSCOPE_SEED")) {
    if (!AllDigits(*s)) {
      std::fprintf(stderr, "kaloscope: KALOSCOPE_SEED must be a whole number, not \"%s\"\n",
                   s->c_str());
      return 2;
    }
    seed = static_cast<uint32_t>(std::stoul(*s));
  }
  kalo::Random random(seed);

  std::optional<std::string> cwd = kalo::CurrentFolder();
  if (!cwd) {
    std::perror("kaloscope: current folder");
    return 1;
  }
  kalo::HostFileSystem fs(*cwd, kalo::ProcessEnvironment);

  if (rebuildHistory) {
    auto line = [](const std::string& text) {
      std::printf("%s\n", text.c_str());
      std::fflush(stdout);
    };
    kalo::RunOutcome outcome = kalo::RebuildHistory(fs, *clock, line, NewRunId());
    if (outcome.exitCode != 0) std::fprintf(stderr, "kaloscope: %s\n", outcome.error.c_str());
    return outcome.exitCode;
  }

  // The progress goes to standard output: the screen drawn on a terminal,
  // plain lines elsewhere.
  kalo::Console console;
  kalo::StandardOutput output;
  console.SetListener(&output.FrontEnd());

  kalo::CatchStopSignals();
  kalo::RunOptions options;
  if (auto whole = kalo::ProcessEnvironment("KALOSCOPE_READ_WHOLE_LOG")) options.readWholeLog = *whole == "1";
  kalo::RunOutcome outcome = kalo::RunKaloscope(fs, console, *clock, random, NewRunId(), options);
  console.FlushMessage();
  output.Finish(console);
  // On the screen the message is in the text area; here it goes to the
  // error output as well, once.
  if (outcome.exitCode != 0) std::fprintf(stderr, "kaloscope: %s\n", outcome.error.c_str());

  if (auto screen = kalo::ProcessEnvironment("KALOSCOPE_SCREEN")) {
    if (!WriteScreenDump(console, *screen)) {
      std::fprintf(stderr, "kaloscope: %s: the screen cannot be written (%s)\n", screen->c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  return outcome.exitCode;
}
