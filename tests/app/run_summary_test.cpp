// What a run says of itself at its end: the calls it counted and the
// month's, the bulletins it wrote, and the one summary line made of them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace kalo {
namespace {

using testing::Call;
using testing::Dos;
using testing::MemoryRun;

// All three runs share one MemoryRun, so the files one run leaves are there for the next, which
// counts only the calls it has not counted before.
TEST(RunSummary, EachRunCountsWhatItAddedToTheMonth) {
  MemoryRun r;
  r.fs.AddFolder("DISPLAY");
  r.fs.SetFile("KALOSCOP.CFG", Dos({"CALLERS_LOG=CALLERS.LOG", "DISPLAY_DIR=DISPLAY", "STATS_BULL=STATS",
                                     "TIME_BULL=TIME", "NEWUSER_BULL=NONE"}));
  std::string log = Call(1, "ANN", "06-01-93") + Call(2, "BOB", "06-02-93");
  r.fs.SetFile("CALLERS.LOG", log);
  struct Step {
    std::string added;
    int counted, inMonth;
  };
  // The log grows from 2 calls to 3 and then stays the same, so the runs count 2, 1 and 0 calls
  // while the month stands at 2, 3 and 3.
  for (const Step& step : {Step{"", 2, 2}, Step{Call(3, "CY", "06-03-93"), 1, 3}, Step{"", 0, 3}}) {
    log += step.added;
    r.fs.SetFile("CALLERS.LOG", log);
    // Each step builds on the run before it, so a failed run ends the test here.
    ASSERT_EQ(r.Go().exitCode, 0) << r.outcome.error;
    EXPECT_EQ(r.outcome.callsCounted, step.counted) << step.inMonth;
    EXPECT_EQ(r.outcome.callsInMonth, step.inMonth);
    // The overall statistics and the usage bulletin; the new users' is off.
    EXPECT_EQ(r.outcome.bulletinsWritten, 2);
    // Month 0 means that the run ended no month.
    EXPECT_EQ(r.outcome.monthEnded.month, 0);
    EXPECT_TRUE(r.outcome.warnings.empty());
  }
}

TEST(RunSummary, TheLineSaysWhenAndWhatOrWhyItStopped) {
  auto outcome = [](int exitCode, const std::string& error) {
    RunOutcome o;
    o.exitCode = exitCode;
    o.error = error;
    return o;
  };
  // Counts of 1 take the singular, "1 call" and "1 bulletin"; 0 takes the plural.
  RunOutcome one;
  one.callsCounted = 1;
  one.callsInMonth = 12;
  one.bulletinsWritten = 1;
  RunOutcome monthEnd;
  monthEnd.callsCounted = 3;
  monthEnd.callsInMonth = 120;
  monthEnd.bulletinsWritten = 12;
  // With a month ended, its name, "June 93", replaces "the month so far", and the archive's path
  // is added at the end.
  monthEnd.monthEnded = {6, 93};
  monthEnd.archive = "/srv/bbs/Jun93.LOG";
  struct Case {
    RunOutcome outcome;
    std::string line;
  };
  // An error normally follows "stopped: ", but one that already begins with "stopped by" is not
  // given that word twice.
  const std::vector<Case> cases = {
      {RunOutcome(), "kaloscope 1993-06-30 01:02:03 done: 0 calls counted, 0 in the month so far, 0 bulletins written"},
      {one, "kaloscope 1993-06-30 01:02:03 done: 1 call counted, 12 in the month so far, 1 bulletin written"},
      {monthEnd,
       "kaloscope 1993-06-30 01:02:03 done: 3 calls counted, 120 in June 93, 12 bulletins written; month end: the "
       "callers log of June 93 is kept as /srv/bbs/Jun93.LOG"},
      {outcome(1, "/srv/bbs/KALOSCOP.CFG: CALLERS_LOG is not set"),
       "kaloscope 1993-06-30 01:02:03 stopped: /srv/bbs/KALOSCOP.CFG: CALLERS_LOG is not set"},
      {outcome(1, "stopped by SIGTERM"), "kaloscope 1993-06-30 01:02:03 stopped by SIGTERM"},
      {outcome(kAnotherRunExitCode, "another Kaloscope run is in progress in this folder"),
       "kaloscope 1993-06-30 01:02:03 stopped: another Kaloscope run is in progress in this folder"},
  };
  // 3723.9 seconds after midnight is 3600 + 120 + 3, so 01:02:03 with the fraction dropped, and
  // the date is turned round to put the year first.
  for (const Case& c : cases) EXPECT_EQ(SummaryLine(c.outcome, "06-30-1993", 3723.9), c.line);
}

}  // namespace
}  // namespace kalo
