// A log the board is still writing to: the call still going on waits for
// the next run, and a run starts reading where the last one stopped.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "scan_rig.h"

namespace kalo::testing {
namespace {

const char* const kRule = "------------------------------------------------";

std::string Call(int number, const std::string& name, const std::string& date, const std::vector<std::string>& events,
                 bool ended = true) {
  std::vector<std::string> lines = {"CALLER # " + std::to_string(number),
                                    name + " called at 10:00:00 on " + date + ", 2400 Baud."};
  lines.insert(lines.end(), events.begin(), events.end());
  if (ended) {
    lines.push_back(name + " off at 10:20:00");
    lines.push_back(kRule);
  }
  return Dos(lines);
}

const std::string kFirstCalls = Call(101, "ANN LEE", "06-10-93", {"Downloaded A.ZIP at 10:01"}) +
                                Call(102, "BOB KING", "06-11-93", {"NEW USER"}, false);

TEST(LiveLog, TheLastCallWaitsUntilItsNameLineIsWritten) {
  struct Case {
    const char* what;
    std::string tail;  // after kFirstCalls
    bool waits;
  };
  const Case cases[] = {
      {"ended", Call(103, "CAL DAY", "06-12-93", {"Downloaded B.ZIP at 10:01"}), false},
      {"ended, rule not written", Dos({"CALLER # 103", "CAL DAY called at 10:00:00 on 06-12-93, 2400 Baud.",
                                       "CAL DAY off at 10:20:00"}),
       false},
      {"events only", Call(103, "CAL DAY", "06-12-93", {"Downloaded B.ZIP at 10:01"}, false), true},
      {"name line half written", Call(103, "CAL DAY", "06-12-93", {}, false) + "CAL DAY off at 10:2", true},
      {"logon line only", Call(103, "CAL DAY", "06-12-93", {}, false), true},
      {"logon line half written", Dos({"CALLER # 103"}) + "CAL DAY called at 10:00:00 on 06-1", true},
      {"no logon line yet", Dos({"CALLER # 103"}), true},
      {"no call: no \"called\"", Dos({"CALLER # 103", "Logon aborted", "Downloaded B.ZIP at 10:01"}), false},
      // Another caller's name is no name line of this call.
      {"other name", Call(103, "CAL DAY", "06-12-93", {"ANN LEE off at 10:20:00"}, false), true},
  };
  for (const Case& c : cases) {
    ScanRig rig;
    const std::string log = kFirstCalls + c.tail;
    const ScanResult result = rig.Scan(log, ScanRig::LiveLog());
    const bool whole = c.tail.size() >= 2 && c.tail.substr(c.tail.size() - 2) == "\r\n";
    const uint64_t expected = c.waits ? kFirstCalls.size() : whole ? log.size() : log.rfind('\n') + 1;
    EXPECT_EQ(result.bytesRead, expected) << c.what;
    const bool counted = !c.waits && c.tail.find("called") != std::string::npos;
    EXPECT_EQ(rig.state.EventCounters[Event::Calls], counted ? 3 : 2) << c.what;
    EXPECT_EQ(rig.state.LastCallerNumber, counted ? 103 : 102) << c.what;
    // Bob's call, not the last, was counted without a name line.
    EXPECT_EQ(rig.state.EventCounters[Event::NewUsers], 1) << c.what;
  }
}

// The end of the log is looked at in growing pieces until a call record
// begins in one: a long call is waited for as a short one.
TEST(LiveLog, ALongLastCallWaitsAsAShortOne) {
  const std::vector<std::string> events(6000, "Downloaded C:\\FILES\\A.ZIP at 10:01:00 and more text");
  for (bool ended : {false, true}) {
    ScanRig rig;
    const std::string log = kFirstCalls + Call(103, "CAL DAY", "06-12-93", events, ended);
    ASSERT_GT(log.size() - kFirstCalls.size(), 1u << 18);
    const ScanResult result = rig.Scan(log, ScanRig::LiveLog());
    EXPECT_EQ(result.bytesRead, ended ? log.size() : kFirstCalls.size()) << ended;
    EXPECT_EQ(rig.state.EventCounters[Event::FilesDownloaded], ended ? 6001 : 1) << ended;
  }
  // No line end anywhere: nothing is read.
  ScanRig rig;
  EXPECT_EQ(rig.Scan(std::string(1 << 17, 'x'), ScanRig::LiveLog()).bytesRead, 0u);
}

// At the first call of a new month the rest of the log goes to NEW.LOG, up
// to a last call still going on: that one goes to the new log with what
// the board writes after it.
TEST(LiveLog, AMonthEndLeavesTheCallGoingOnToTheNewLogsTail) {
  std::string june;
  for (int n = 1; n <= 11; ++n) june += Call(n, "ANN LEE", "06-30-93", {});
  const std::string first = Call(12, "BOB KING", "07-01-93", {"Downloaded B.ZIP at 10:01"});
  const std::string going = Call(13, "CAL DAY", "07-01-93", {"NEW USER"}, false);
  ScanRig rig;
  const ScanResult result = rig.Scan(june + first + going, ScanRig::LiveLog());
  ASSERT_TRUE(result.monthChanged);
  EXPECT_EQ(result.bytesRead, june.size() + first.size());
  EXPECT_FALSE(result.resume);
  const std::string newLog = rig.File("NEW.LOG");
  EXPECT_NE(newLog.find("B.ZIP"), std::string::npos);
  EXPECT_EQ(newLog.find("CAL DAY"), std::string::npos);
}

// Two runs over a log that grew, the second told where the first stopped,
// against the same two runs reading the whole log: the same counts, files
// and screen, and the second reads only what is new.
struct TwoRuns {
  ScanRig resumed, whole;
  ScanResult second, secondWhole;
  void Go(const std::string& first, const std::string& grown, bool expectResumed = true) {
    const ScanResult r = resumed.Scan(first, ScanRig::LiveLog());
    whole.Scan(first, ScanRig::LiveLog());
    ASSERT_TRUE(r.resume);
    second = resumed.Scan(grown, ScanRig::LiveLog(r.resume));
    secondWhole = whole.Scan(grown, ScanRig::LiveLog());
    EXPECT_EQ(second.resumed, expectResumed);
    EXPECT_FALSE(secondWhole.resumed);
    EXPECT_EQ(std::memcmp(&resumed.state, &whole.state, sizeof resumed.state), 0);
    for (const char* file : {"KALOUSER.LOG", "KALOUPLD.LST", "KALONEWU.LST", "KALOTOUT.LST", "KALOTEST.LST"}) {
      EXPECT_EQ(resumed.File(file), whole.File(file)) << file;
    }
    EXPECT_EQ(resumed.downloads.downloadCount(), whole.downloads.downloadCount());
    EXPECT_EQ(resumed.console.Dump(), whole.console.Dump());
    ASSERT_TRUE(second.resume);
    ASSERT_TRUE(secondWhole.resume);
    // The resume point the next run gets, every field of it.
    EXPECT_TRUE(*second.resume == *secondWhole.resume);
  }
};

TEST(LiveLog, ARunStartsWhereTheLastStoppedWithTheSameResults) {
  // The header line and an event line before the first call record are
  // counted by every run, as a reading from the first line counts them;
  // the numbers passed over go through more than 15 colours.
  std::string first = Dos({">>> This callers log was started at 00:00 on 06-01-93. <<<", "Downloaded EARLY.ZIP 1"});
  for (int n = 100; n < 120; ++n) first += Call(n, "ANN LEE", "06-10-93", {"Downloaded A.ZIP at 10:01"});
  const std::string going = Call(120, "BOB KING", "06-11-93", {"NEW USER"}, false);
  for (const std::string& added : {std::string(), Dos({"BOB KING off at 10:20:00"}),
                                   Dos({"Uploaded X.ZIP 1", "  a file", "BOB KING off at 10:20:00", kRule}) +
                                       Call(121, "CAL DAY", "06-12-93", {"Comment to Sysop"})}) {
    TwoRuns runs;
    runs.Go(first + going, first + going + added);
    // EARLY.ZIP in each run, A.ZIP in each call.
    EXPECT_EQ(runs.resumed.state.EventCounters[Event::FilesDownloaded], 2 + 20) << added;
  }

  // A log that holds no call yet, and one whose calls are all new.
  TwoRuns none;
  none.Go(Dos({"Downloaded EARLY.ZIP 1"}), Dos({"Downloaded EARLY.ZIP 1"}) + Call(1, "ANN LEE", "06-10-93", {}),
          false);
}

TEST(LiveLog, AnyDoubtReadsTheWholeLog) {
  std::string first;
  for (int n = 1; n <= 5; ++n) first += Call(n, "ANN LEE", "06-10-93", {"Downloaded A.ZIP at 10:01"});
  const std::string added = Call(6, "BOB KING", "06-11-93", {"NEW USER"});
  std::string otherHead = first;
  otherHead[first.find("A.ZIP")] = 'Z';
  std::string otherTail = first;
  otherTail[first.rfind("A.ZIP")] = 'Z';
  struct Case {
    const char* what;
    std::string grown;
  };
  const Case cases[] = {
      {"shorter", first.substr(0, first.size() / 2)},
      {"another beginning", otherHead + added},
      {"other bytes before the point", otherTail + added},
      {"replaced", added + first},
  };
  for (const Case& c : cases) {
    ScanRig rig;
    const ScanResult r = rig.Scan(first, ScanRig::LiveLog());
    ASSERT_TRUE(r.resume);
    ScanRig whole;
    whole.state = rig.state;
    const ScanResult second = rig.Scan(c.grown, ScanRig::LiveLog(r.resume));
    EXPECT_FALSE(second.resumed) << c.what;
    whole.Scan(c.grown, ScanRig::LiveLog());
    EXPECT_EQ(std::memcmp(&rig.state, &whole.state, sizeof rig.state), 0) << c.what;
  }

  // A state whose period has no date: a reading from the first line would
  // date it by the first call it passes over.
  ScanRig undated;
  const ScanResult r = undated.Scan(first, ScanRig::LiveLog());
  undated.state.PeriodStartDate = 0;
  EXPECT_FALSE(undated.Scan(first + added, ScanRig::LiveLog(r.resume)).resumed);
  EXPECT_EQ(undated.state.PeriodStartDate, 930610);
}

// A reading that passes over calls takes these lines as call records where
// this one did not: the next run reads the whole log.
TEST(LiveLog, NoResumePointWhereReadingsCouldDiffer) {
  const std::string call = Call(1, "ANN LEE", "06-10-93", {});
  for (const std::string& odd :
       {Call(2, "BOB KING", "06-10-93", {"caller # 9 in another case"}),
        Call(2, "BOB KING", "06-10-93", {"Uploaded X.ZIP 1", "   CALLER # 9 as its description"})}) {
    ScanRig rig;
    const ScanResult r = rig.Scan(call + odd, ScanRig::LiveLog());
    EXPECT_FALSE(r.resume) << odd;
  }
  ScanRig plain;
  EXPECT_TRUE(plain.Scan(call + Call(2, "BOB KING", "06-10-93", {}), ScanRig::LiveLog()).resume);
}

}  // namespace
}  // namespace kalo::testing
