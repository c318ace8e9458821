// kaloscope --check on boards held in memory: each thing it looks for in
// KALOSCOP.CFG and in what a run will use, with its exit code, and a check
// that changes nothing.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/configuration_check.h"
#include "files/journal.h"
#include "files/run_transaction.h"
#include "test_support.h"
#include "testing/memory_file_system.h"

namespace kalo {
namespace {

using testing::Call;
using testing::Dos;

const std::vector<std::string> kGoodLines = {"BBSNAME = The Pit", "CALLERS_LOG = CALLERS.LOG", "DISPLAY_DIR = DISPLAY",
                                             "STATS_BULL = STATS", "; a comment", ""};

// A board a run would go well on, with `extra` lines after the good ones.
void GoodBoard(MemoryFileSystem& fs, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> lines = kGoodLines;
  lines.insert(lines.end(), extra.begin(), extra.end());
  fs.SetFile("KALOSCOP.CFG", Dos(lines));
  // One call is enough to keep the log from being empty, which would be a finding of its own.
  fs.SetFile("CALLERS.LOG", Call(1, "ANN", "06-01-93"));
  fs.AddFolder("DISPLAY");
}

// Turns the findings into their printed lines, so that the tests compare the text and a failing
// test can show it.
std::vector<std::string> Lines(const CheckReport& report) {
  std::vector<std::string> lines;
  for (const CheckFinding& f : report.findings) lines.push_back(FindingLine(f));
  return lines;
}

// The baseline of the table below: if the good board gave a finding itself, cases that expect
// exactly one would fail too.
TEST(ConfigurationCheck, AGoodBoardHasNoFindings) {
  MemoryFileSystem fs;
  GoodBoard(fs);
  const CheckReport report = CheckConfiguration(fs);
  EXPECT_TRUE(report.findings.empty()) << ::testing::PrintToString(Lines(report));
  EXPECT_EQ(report.ExitCode(), 0);
  EXPECT_EQ(CheckSummary(report),
            "kaloscope --check: all is well: a run reads CALLERS.LOG and writes the bulletins to DISPLAY\\");
}

// Each case: a board (the good one changed), the one finding it gives
// (a part of its line) and the exit code.
TEST(ConfigurationCheck, EachFindingWithItsExitCode) {
  using Board = std::function<void(MemoryFileSystem&)>;
  // Captures by value because the returned function runs later, in the loop, when the parameter is
  // gone.
  auto lines = [](std::vector<std::string> extra) { return [=](MemoryFileSystem& fs) { GoodBoard(fs, extra); }; };
  // Replaces only the settings file. The log and the DISPLAY folder stay, so a finding can come
  // only from the bytes given here.
  auto config = [](std::string bytes) {
    return [=](MemoryFileSystem& fs) {
      GoodBoard(fs);
      fs.SetFile("KALOSCOP.CFG", bytes);
    };
  };
  // Runs the two steps in order, so the second can remove or overwrite what the first set up.
  auto andThen = [](Board first, Board then) {
    return [=](MemoryFileSystem& fs) {
      first(fs);
      then(fs);
    };
  };
  const std::string good = Dos(kGoodLines);
  std::string utf16 = "\xFF\xFE";
  // Puts a zero byte after each character, which for plain ASCII text is little-endian UTF-16, to
  // follow the FF FE mark. The braces make a string of two characters, and so keep the zero.
  for (char c : good) utf16 += std::string{c, '\0'};
  struct Case {
    const char* what;
    // A function rather than a finished board, so that each case fills a fresh file system.
    Board board;
    std::string finding;
    int exitCode;
  };
  const std::vector<Case> cases = {
      // The file itself.
      {"no settings file", [](MemoryFileSystem& fs) { fs.AddFolder("DISPLAY"); },
       "KALOSCOP.CFG: error: the configuration file is missing: run kaloscope in the board's folder", 1},
      {"UTF-16", config(utf16), "KALOSCOP.CFG: error: is saved as UTF-16 (\"Unicode\") text", 1},
      {"a byte-order mark", config("\xEF\xBB\xBF" + good),
       "KALOSCOP.CFG:1: warning: begins with a UTF-8 byte-order mark (Notepad's \"UTF-8 with BOM\")", 2},
      // Its lines.
      {"a misspelt key", lines({"CALLER_LOG = OLD.LOG"}),
       "KALOSCOP.CFG:7: warning: CALLER_LOG is not a key Kaloscope knows, so the line sets nothing; did you mean "
       "CALLERS_LOG?",
       2},
      {"a door key misspelt", lines({"DOORS_LORD = Lord"}), "did you mean DOOR_LORD?", 2},
      {"a key like none", lines({"COLOURS = 16"}), "COLOURS is not a key Kaloscope knows, so the line sets nothing; "
                                                   "the keys are listed in the README and in man kaloscope", 2},
      {"no key", lines({"= X"}), "KALOSCOP.CFG:7: warning: the line has no key before its \"=\"", 2},
      {"no \"=\"", lines({"TIME_BULL TIME"}), "KALOSCOP.CFG:7: warning: the line has no \"=\", so it sets nothing", 2},
      {"a key alone", lines({"TIME_BULL"}), "TIME_BULL stands alone, without \"=\", and so sets TIME_BULL to the text", 2},
      {"a long board name", lines({"BBSNAME = " + std::string(44, 'X')}),
       "BBSNAME has 44 characters, more than the 43 the longest bulletin titles have room for: those titles run past "
       "their line or are cut (the top downloads title keeps \"" +
           std::string(43, 'X') + "\")",
       2},
      {"a long door name", lines({"DOOR_TRADEWARS = Trade Wars"}),
       "the door name TRADEWARS has 9 characters, of which 8 are kept: \"TRADEWAR\"", 2},
      {"a long description", lines({"MBULL_2 = A description longer than twenty"}),
       "the description of MBULL_2 has 32 characters, of which 20 are kept: \"A DESCRIPTION LONGER\"", 2},
      {"no DOS name", lines({"TIME_BULL = TIMETABLES"}),
       "TIME_BULL = TIMETABLES is not a DOS name (up to 8 letters or digits)", 2},
      {"a name in a folder", lines({"TIME_BULL = OLD\\TIME"}), "TIME_BULL = OLD\\TIME is not a DOS name", 2},
      {"NONE in a name", lines({"TIME_BULL = NONEWS"}), "TIME_BULL = NONEWS contains NONE, which turns the bulletin off",
       2},
      {"NONE in the folder", andThen(lines({"DISPLAY_DIR = NONESUCH"}), [](MemoryFileSystem& fs) { fs.AddFolder("NONESUCH"); }),
       "DISPLAY_DIR contains NONE, which turns off every bulletin but the overall statistics", 2},
      {"a bulletin out of range", lines({"DBULL_1001 = Far"}),
       "KALOSCOP.CFG:7: error: DBULL_1001 names bulletin 1001, but bulletins are numbered 0 to 1000", 1},
      {"bulletin 0", lines({"MBULL_X = Nowhere"}), "MBULL_X names bulletin 0, which no bulletin shows", 2},
      {"a folder key without a folder", lines({"DISPLAY_DIR ="}),
       "KALOSCOP.CFG:7: error: DISPLAY_DIR is given without a folder", 1},
      // What a run will use.
      {"no callers log key", config(Dos({"STATS_BULL=STATS"})),
       "KALOSCOP.CFG: error: CALLERS_LOG is not set, so a run stops", 1},
      {"no callers log", andThen(lines({}), [](MemoryFileSystem& fs) { fs.Remove("CALLERS.LOG"); }),
       "KALOSCOP.CFG:2: warning: CALLERS_LOG names CALLERS.LOG, which does not exist: a run creates it empty", 2},
      {"an empty callers log", andThen(lines({}), [](MemoryFileSystem& fs) { fs.SetFile("CALLERS.LOG", ""); }),
       "CALLERS_LOG names CALLERS.LOG, which is empty: a run counts no calls", 2},
      {"a callers log in no folder", lines({"CALLERS_LOG = SF\\CALLERS.LOG"}),
       "KALOSCOP.CFG:7: error: CALLERS_LOG names SF\\CALLERS.LOG, whose folder does not exist, so a run stops", 1},
      {"a folder for the callers log", andThen(lines({"CALLERS_LOG = SF"}), [](MemoryFileSystem& fs) { fs.AddFolder("SF"); }),
       "CALLERS_LOG names SF, a folder; name the callers log itself", 1},
      {"no bulletin folder", andThen(lines({"DISPLAY_DIR = BULLETIN"}), [](MemoryFileSystem&) {}),
       "KALOSCOP.CFG:7: error: DISPLAY_DIR names BULLETIN\\, which does not exist, so a run stops at its first "
       "bulletin",
       1},
      {"a bulletin folder not to be written",
       andThen(lines({}), [](MemoryFileSystem& fs) { fs.AddFolder("DISPLAY", false); }),
       "KALOSCOP.CFG:3: error: no file can be made in DISPLAY\\ (DISPLAY_DIR)", 1},
      {"an earlier run's journal", andThen(lines({}), [](MemoryFileSystem& fs) {
         // A header without a commit stands for a run stopped before its commit point.
         JournalLines journal;
         fs.SetFile(RunTransaction::kJournal, journal.Header("X00001"));
       }),
       "KALOSCOP.JNL: warning: an earlier run stopped before saving its results", 2},
      {"an earlier run's journal after its commit", andThen(lines({}), [](MemoryFileSystem& fs) {
         JournalLines journal;
         // The header is made in a statement of its own, before the commit line is asked of the
         // same object.
         std::string bytes = journal.Header("X00001");
         bytes += journal.Commit();
         fs.SetFile(RunTransaction::kJournal, bytes);
       }),
       "KALOSCOP.JNL: warning: an earlier run stopped after saving its results", 2},
      {"a file for the bulletin folder",
       andThen(lines({"DISPLAY_DIR = BULL"}), [](MemoryFileSystem& fs) { fs.SetFile("BULL", "x"); }),
       "KALOSCOP.CFG:7: error: DISPLAY_DIR names BULL\\, a file, not a folder", 1},
      {"a damaged journal", andThen(lines({}), [](MemoryFileSystem& fs) {
         // Written by hand instead of through JournalLines. A damaged journal is an error, while
         // the two readable ones above give only warnings.
         fs.SetFile(RunTransaction::kJournal, "KALOSCOPE RUN\tX\r\n");
       }),
       "KALOSCOP.JNL: error: the journal of an earlier run is damaged", 1},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    c.board(fs);
    const CheckReport report = CheckConfiguration(fs);
    const std::vector<std::string> found = Lines(report);
    // Exactly one finding is required, so a case also fails on a stray second one. The assertion
    // must stop the test here, because the next line reads the first element.
    ASSERT_EQ(found.size(), 1u) << c.what << ": " << ::testing::PrintToString(found);
    // Looks for a part of the line, so a case may leave out the file and line number.
    EXPECT_NE(found[0].find(c.finding), std::string::npos) << c.what << ": " << found[0];
    EXPECT_EQ(report.ExitCode(), c.exitCode) << c.what;
  }
}

TEST(ConfigurationCheck, TheSummaryCountsTheFindings) {
  MemoryFileSystem fs;
  // One error (1001 is above 1000) and two warnings (an unknown key, a name with NONE in it). The
  // single error decides the exit code, 1, and the ending "a run would stop".
  GoodBoard(fs, {"DBULL_1001 = Far", "COLOURS = 16", "TIME_BULL = NONEWS"});
  const CheckReport report = CheckConfiguration(fs);
  EXPECT_EQ(report.ExitCode(), 1);
  EXPECT_EQ(CheckSummary(report), "kaloscope --check: 1 error, 2 warnings: a run would stop");
  // With a warning alone the summary still tells what a run would do, and uses the singular for
  // one.
  MemoryFileSystem warned;
  GoodBoard(warned, {"COLOURS = 16"});
  EXPECT_EQ(CheckSummary(CheckConfiguration(warned)),
            "kaloscope --check: 1 warning: a run reads CALLERS.LOG and writes the bulletins to DISPLAY\\; see whether "
            "that is what you mean");
}

// The check reads and changes nothing, also where a run would create a
// file (a missing callers log) or finish an earlier one (its journal).
TEST(ConfigurationCheck, ChangesNothing) {
  MemoryFileSystem fs;
  // This line overrides the good CALLERS_LOG and names a file that does not exist. Together with
  // the committed journal below it makes two warnings and no error, hence the exit code 2.
  GoodBoard(fs, {"CALLERS_LOG = NEW.LOG"});
  JournalLines journal;
  // Kept in a variable because C++ does not fix which side of a + is evaluated first, and the
  // header has to be made before the commit line.
  const std::string header = journal.Header("X00001");
  fs.SetFile(RunTransaction::kJournal, header + journal.Commit());
  std::map<std::string, std::string> before;
  // Copies the bytes themselves, so that a file changed in place shows up as well as one added or
  // removed. No name is skipped, so a lock file left by the check would count as a change.
  for (const auto& [key, bytes] : fs.Files()) before[key] = *bytes;
  EXPECT_EQ(CheckConfiguration(fs).ExitCode(), 2);
  std::map<std::string, std::string> after;
  for (const auto& [key, bytes] : fs.Files()) after[key] = *bytes;
  EXPECT_EQ(after, before);
  EXPECT_FALSE(fs.Locked("KALOSCOP.LCK"));
}

}  // namespace
}  // namespace kalo
