// Kaloscope: callers-log statistics and bulletins for a Spitfire BBS.
// Run it in the BBS folder that holds KALOSCOP.CFG; its options only check
// the set-up or say less.

#include <chrono>
#include <cstdio>
#include <random>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/configuration_check.h"
#include "app/history_rebuild.h"
#include "app/run_sequence.h"
#include "app/version.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/host_file_system.h"
#include "platform/process_memory.h"
#include "platform/standard_output.h"
#include "platform/stop_signals.h"

namespace {

// The two literals are joined at compile time, so KALOSCOPE_VERSION has to be a macro that gives a
// string literal, not a variable.
const char* const kVersion = "Kaloscope " KALOSCOPE_VERSION;

// What the command line asks for.
struct Options {
  bool check = false;
  bool quiet = false;
  bool rebuildHistory = false;
  bool help = false;
  bool version = false;
};

// One row of the table that drives both the parsing and the help text. A new option needs a member
// in Options, a row in the table and the code in main that acts on it.
struct Option {
  const char* name;
  bool Options::*flag;
  bool alone;  // given with no other option
  const char* help;
};

// The options, in the order --help lists them.
const Option kOptions[] = {
    {"--check", &Options::check, false, "check KALOSCOP.CFG and what a run will use, and change nothing"},
    {"--quiet", &Options::quiet, false, "print only warnings and errors: nothing when all goes well"},
    {"--rebuild-history", &Options::rebuildHistory, true,
     "count the finished months' callers logs kept beside the callers\n"
     "log (Jan93.LOG ...) and add each month that KALOHIST.CSV lacks;\n"
     "the months it has stay as they are"},
    {"--help", &Options::help, true, "print this text"},
    {"--version", &Options::version, true, "print the version"},
};

const char* const kAbout =
    "\n"
    "Reads the Spitfire callers log named in KALOSCOP.CFG (in the current\n"
    "folder), counts the calls not yet counted and rewrites the statistics\n"
    "bulletins. It asks nothing; its last line says what it did.\n";

// The exit codes listed here are what calling scripts rely on, so a changed return value in main
// has to be matched in this text.
const char* const kSettingsAndExitCodes =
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
    "3 another Kaloscope run is in progress in this folder (try again later).\n"
    "With --check: 0 a run would go well, 1 a run would stop, 2 warnings only.\n";

// Sorts the options into two usage lines: those that can be combined stand in brackets after the
// program name, those that stand alone share the second line, divided by bars.
std::string UsageText() {
  std::string together = "Usage: kaloscope";
  std::string alone;
  for (const Option& o : kOptions) {
    if (o.alone) {
      alone += (alone.empty() ? "       kaloscope " : " | ") + std::string(o.name);
    } else {
      together += std::string(" [") + o.name + "]";
    }
  }
  std::string text = together + "\n" + alone + "\n" + kAbout + "\nOptions:\n";
  // Each help in a column of its own, on the option's line when the name
  // leaves room.
  const std::string column(14, ' ');
  for (const Option& o : kOptions) {
    std::string name = std::string("  ") + o.name;
    // "  --check" has 9 characters and is filled up to 14 with 5 blanks. "  --rebuild-history" has
    // 19, so its help starts on the next line, behind 14 blanks.
    name = name.size() < column.size() ? name + column.substr(name.size()) : name + "\n" + column;
    std::string help = o.help;
    // Indents the further lines of a help text. The search goes on behind the line break just
    // handled; starting at it again would find the same one for ever.
    for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1)) {
      help.insert(at + 1, column);
    }
    text += name + help + "\n";
  }
  return text + kSettingsAndExitCodes;
}

// The options given; nothing (after saying why) when they are not right.
std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const Option* found = nullptr;
    for (const Option& o : kOptions) {
      // The whole argument has to match, so shortened names and forms such as --check=1 are
      // refused.
      if (std::strcmp(argv[i], o.name) == 0) found = &o;
    }
    if (!found) {
      std::fprintf(stderr, "kaloscope: %s is not an option (see kaloscope --help)\n", argv[i]);
      return std::nullopt;
    }
    // Any second argument counts, even the same option again: "--help --help" is refused like
    // "--check --help". Options that may be combined can be repeated, as that only sets the flag
    // once more.
    if (found->alone && argc > 2) {
      std::fprintf(stderr, "kaloscope: %s stands alone (see kaloscope --help)\n", found->name);
      return std::nullopt;
    }
    options.*(found->flag) = true;
  }
  return options;
}

void PrintLine(FILE* to, const std::string& line) {
  std::fputs(line.c_str(), to);
  std::fputc('\n', to);
  std::fflush(to);
}

// Six characters of 0-9 and A-Z that name the run's new files.
std::string NewRunId() {
  std::random_device device;
  // The clock is mixed in because the standard allows random_device to give the same numbers in
  // each process.
  uint32_t n = device() ^ static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string id;
  // Takes base-36 digits, lowest first, and always six of them: 37 gives "110000". Six digits hold
  // fewer values than 32 bits, so what is left of a large number is dropped.
  for (int i = 0; i < 6; ++i, n /= 36) id += digits[n % 36];
  return id;
}

// At most nine digits, so the largest value is 999999999, which fits 32 bits and keeps std::stoul
// in main from throwing. An empty text is refused too.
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
  // fclose comes first in the condition so that the file is closed even after a short write. Its
  // result counts because buffered data may fail to reach the disk only then.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

// Arguments and the date and seed settings are checked before the file system is set up, so a
// mistake in them ends with 2 and no board file touched.
int main(int argc, char** argv) {
  kalo::KeepFreedMemoryForReuse();
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) return 2;
  if (options->help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("%s\n", kVersion);
    return 0;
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
  // The factor keeps three decimals of the clock's reading that the cast would drop: 2.5 becomes
  // 2500. A seed from the environment replaces this one and makes the colours repeatable.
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
  // The lookup function is handed over because main itself does not read the KALOSCOPE_DRIVE_X
  // settings.
  kalo::HostFileSystem fs(*cwd, kalo::ProcessEnvironment);

  if (options->check) {
    const kalo::CheckReport report = kalo::CheckConfiguration(fs);
    for (const kalo::CheckFinding& f : report.findings) PrintLine(stdout, kalo::FindingLine(f));
    // Quiet drops only this summary; the findings, warnings among them, are printed either way,
    // and the exit code is the same.
    if (!options->quiet) PrintLine(stdout, kalo::CheckSummary(report));
    return report.ExitCode();
  }

  if (options->rebuildHistory) {
    auto line = [](const std::string& text) {
      std::printf("%s\n", text.c_str());
      std::fflush(stdout);
    };
    // --rebuild-history stands alone, so quiet cannot be set here and the progress lines are
    // always printed.
    kalo::RunOutcome outcome = kalo::RebuildHistory(fs, *clock, line, NewRunId());
    if (outcome.exitCode != 0) std::fprintf(stderr, "kaloscope: %s\n", outcome.error.c_str());
    return outcome.exitCode;
  }

  // The progress goes to standard output: the screen drawn on a terminal,
  // plain lines elsewhere; nothing at all when quiet.
  kalo::Console console;
  // Stays empty when quiet; the console then has no listener but can still be dumped at the end.
  // The listener belongs to this object, so it has to live as long as the console reports to it.
  std::optional<kalo::StandardOutput> output;
  if (!options->quiet) {
    output.emplace();
    console.SetListener(&output->FrontEnd());
  }

  // Both are taken before the run, so that the summary goes by the day and time at which it began,
  // even when it ends after midnight.
  const std::string today = clock->Today();
  const double started = clock->TimeOfDay();
  kalo::CatchStopSignals();
  kalo::RunOptions runOptions;
  // Only the exact value "1" turns this on; "0", "yes" or an empty value leaves the usual reading
  // in place.
  if (auto whole = kalo::ProcessEnvironment("KALOSCOPE_READ_WHOLE_LOG")) runOptions.readWholeLog = *whole == "1";
  kalo::RunOutcome outcome = kalo::RunKaloscope(fs, console, *clock, random, NewRunId(), runOptions);
  // Whatever message the console still holds goes out before the display is finished, and both
  // come before the summary, which has to be the last line.
  console.FlushMessage();
  if (output) output->Finish(console);
  // Quiet, the warnings are all that is said of a run that went well.
  if (options->quiet) {
    for (const std::string& w : outcome.warnings) PrintLine(stderr, "kaloscope: warning: " + w);
  }
  // The last line: what the run did, or (on the error output, also when
  // quiet) why it stopped.
  const std::string summary = kalo::SummaryLine(outcome, today, started);
  if (outcome.exitCode != 0) {
    PrintLine(stderr, summary);
  } else if (!options->quiet) {
    kalo::WriteStandardOutput(summary + "\n");
  }

  // Done after failed runs as well, so that their last screen can be looked at. If the dump cannot
  // be written the exit code is 1, whatever the run's own code was.
  if (auto screen = kalo::ProcessEnvironment("KALOSCOPE_SCREEN")) {
    if (!WriteScreenDump(console, *screen)) {
      std::fprintf(stderr, "kaloscope: %s: the screen cannot be written (%s)\n", screen->c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  return outcome.exitCode;
}
