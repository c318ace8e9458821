// KALOSCOP.DAT (the month's counters and the resume point) with the
// month's bulletin and door logs that come back with it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/state.h"
#include "driver/run.h"
#include "text/coding.h"
#include "test_support.h"

namespace kalo {
namespace {

using testing::Dos;

// Runs LoadState and SaveState on files held in memory and checks both the loaded values and the
// exact text written back. Load stores the given lines as KALOSCOP.DAT before loading them, and
// Saved saves and cuts the file into lines again. Both work on the one run, so a change made to
// its state between them shows in the saved lines. The fixed clock matters because loading a state
// raises the highest run day to today's.
struct StateRun {
  MemoryFileSystem fs;
  Console console;
  FixedClock clock;
  Random random{1};
  Run run{fs, console, clock, random};
  explicit StateRun(const std::string& today = "06-15-1993") : clock(today) {
    run.doors = NewDoorTable();
    run.bulletins = NewBulletinTable();
  }
  MonthlyState& Load(const std::vector<std::string>& lines) {
    fs.SetFile("KALOSCOP.DAT", Dos(lines));
    LoadState(run);
    return run.state;
  }
  std::vector<std::string> Saved(int monthChanged = 0) {
    SaveState(run, monthChanged);
    std::vector<std::string> lines;
    const std::string& text = *fs.Find("KALOSCOP.DAT");
    size_t start = 0;
    // For "a" and "b", each with its CR LF, start moves from 0 to 3 to 6, the size of the text; a
    // last line without its line end leaves start short of the size.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      lines.push_back(text.substr(start, end - start));
    }
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
  }
};

// `count` values first, first + 1, ... in the state file's form.
std::string Values(int first, int count) {
  std::string line;
  for (int k = 0; k < count; ++k) {
    line += (k ? ", " : " ") + std::to_string(first + k);
  }
  return line;
}

std::string Zeros(int count) {
  std::string line;
  for (int k = 0; k < count; ++k) line += k ? ", 0" : " 0";
  return line;
}

// A state of the middle of a month: every value different.
const std::vector<std::string> kMidMonth = {
    " 1234, 1240",  " 930801, 905, 12", " 930614, 0",      Values(101, 11), Values(201, 8),
    Values(301, 24), Values(401, 22),    Values(501, 22),  Values(601, 22)};

TEST(State, FirstRunStartsFromZeroAndWritesNineLines) {
  StateRun r;
  LoadState(r.run);
  ASSERT_NE(r.fs.Find("KALOSCOP.DAT"), nullptr);  // created empty
  EXPECT_EQ(*r.fs.Find("KALOSCOP.DAT"), "");
  // Without a state the month's logs are not even opened.
  EXPECT_EQ(r.fs.Find("KALOBULL.LOG"), nullptr);
  EXPECT_EQ(r.fs.Find("KALODOOR.LOG"), nullptr);
  // The clock says the 15th, but without a loaded state the day is not raised.
  EXPECT_EQ(r.run.state.HighestRunDay, 0);
  EXPECT_EQ(r.Saved(), (std::vector<std::string>{
                           " 0, 0", " 0, 0, 0", " 0, 0", " 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0",
                           Zeros(8), Zeros(24), Zeros(22), Zeros(22), Zeros(22)}));
}

TEST(State, LoadsEveryValueAndSavesThemBack) {
  StateRun r;
  MonthlyState& s = r.Load(kMidMonth);
  EXPECT_EQ(s.LastCallerNumber, 1234);
  EXPECT_EQ(s.HighestCallerNumber, 1240);
  EXPECT_EQ(s.PeriodStartDate, 930801);
  EXPECT_EQ(s.PeriodStartTime, 905);
  EXPECT_EQ(s.HighestRunDay, 15);  // raised to today
  EXPECT_EQ(s.LastCallDate, 930614);
  EXPECT_EQ(s.BaudCalls[0], 101);
  EXPECT_EQ(s.BaudCalls[10], 111);
  EXPECT_EQ(s.WeekdayCalls[7], 208);
  EXPECT_EQ(s.HourlyCalls[23], 324);
  EXPECT_EQ(s.EventCounters[1], 401);
  EXPECT_EQ(s.EventCounters[44], 522);
  // Line 9 is never read: counters 45 to 66 start from zero.
  EXPECT_EQ(s.EventCounters[45], 0);
  EXPECT_EQ(s.EventCounters[66], 0);

  std::vector<std::string> want = kMidMonth;
  want[1] = " 930801, 905, 15";
  want[8] = Zeros(22);
  EXPECT_EQ(r.Saved(), want);
}

TEST(State, FirstLine) {
  struct Case {
    std::string line;
    bool loaded;
    float last, highest;
  };
  // The first number decides: .5, 0, a negative number, text or an empty line counts as no state.
  // A highest number that is missing, 0 or unreadable comes out as the last caller number, so "
  // 12, 0" gives 12 twice.
  const std::vector<Case> cases = {
      {" 1, 1", true, 1, 1},     {"57", true, 57, 57},        {" 12, 0", true, 12, 12},
      {" 12,", true, 12, 12},    {" 5,abc", true, 5, 5},      {" 12 ,30", true, 12, 30},
      {"", false, 0, 0},         {" 0, 99", false, 0, 0},     {"abc", false, 0, 0},
      {" .5, 3", false, 0, 0},   {"-4, 3", false, 0, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = kMidMonth;
    lines[0] = c.line;
    StateRun r;
    MonthlyState& s = r.Load(lines);
    EXPECT_EQ(s.LastCallerNumber, c.last) << "[" << c.line << "]";
    EXPECT_EQ(s.HighestCallerNumber, c.highest) << "[" << c.line << "]";
    EXPECT_EQ(s.BaudCalls[0], c.loaded ? 101 : 0) << "[" << c.line << "]";
    EXPECT_EQ(s.HighestRunDay, c.loaded ? 15 : 0) << "[" << c.line << "]";
    EXPECT_EQ(r.fs.Find("KALOBULL.LOG") != nullptr, c.loaded) << "[" << c.line << "]";
  }
}

TEST(State, ValuesAreOneStreamAcrossLines) {
  // An empty line is one value 0, and so is the text after a last comma;
  // the line ends do not have to fall where the writer puts them.
  StateRun r;
  std::vector<std::string> lines = {" 5, 5", " 930601, 1200,", ""};  // 4 values
  lines.push_back(Values(1, 87) + ", x");                              // 88 values
  MonthlyState& s = r.Load(lines);
  EXPECT_EQ(s.PeriodStartDate, 930601);
  EXPECT_EQ(s.PeriodStartTime, 1200);
  EXPECT_EQ(s.HighestRunDay, 15);  // read as 0, then raised to today
  EXPECT_EQ(s.LastCallDate, 0);
  EXPECT_EQ(s.BaudCalls[0], 2);  // 1 went to the reserved value
  EXPECT_EQ(s.WeekdayCalls[0], 13);
  EXPECT_EQ(s.HourlyCalls[0], 21);
  EXPECT_EQ(s.EventCounters[1], 45);
  EXPECT_EQ(s.EventCounters[43], 87);
  EXPECT_EQ(s.EventCounters[44], 0);  // "x"
}

TEST(State, FileEndingBeforeItsValuesStopsTheRun) {
  StateRun r;
  std::vector<std::string> lines(kMidMonth.begin(), kMidMonth.begin() + 7);
  lines.push_back(Values(501, 21));  // one value short
  try {
    r.Load(lines);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_NE(std::string(e.what()).find("KALOSCOP.DAT"), std::string::npos) << e.what();
  }
  StateRun full;
  lines.back() = Values(501, 22);  // line 9 may be missing
  EXPECT_NO_THROW(full.Load(lines));
}

TEST(State, HighestRunDay) {
  struct Case {
    std::string today;
    std::string line2;
    float want;
  };
  // The larger of the stored day and today's day of the month wins, so on the 3rd a stored 12
  // stays. The month is not compared: July 31 raises a June state to 31.
  const std::vector<Case> cases = {{"06-15-1993", " 930601, 800, 15", 15},
                                   {"06-15-1993", " 930601, 800, 12", 15},
                                   {"06-03-1993", " 930601, 800, 12", 12},
                                   {"07-31-1993", " 930601, 800, 0", 31}};
  for (const Case& c : cases) {
    StateRun r(c.today);
    std::vector<std::string> lines = kMidMonth;
    lines[1] = c.line2;
    EXPECT_EQ(r.Load(lines).HighestRunDay, c.want) << c.today << c.line2;
  }
}

TEST(State, MonthChangeSaveZeroesTheCounters) {
  StateRun r;
  r.Load(kMidMonth);
  // Set by hand because a load does not fill counters above 44; the month change must clear these
  // too.
  r.run.state.EventCounters[60] = 9;
  EXPECT_EQ(r.Saved(1), (std::vector<std::string>{" 1234, 1240", "0,0,0", "0,0", Zeros(11),
                                                  Zeros(8), Zeros(24), Zeros(22), Zeros(22),
                                                  Zeros(22)}));
  const MonthlyState& s = r.run.state;
  EXPECT_EQ(s.BaudCalls[3], 0);
  EXPECT_EQ(s.EventCounters[60], 0);
  EXPECT_EQ(s.PeriodStartDate, 930801);  // the scalars stay
}

TEST(State, SaveWritesNegativeAndFractionalValuesInNumberForm) {
  StateRun r;
  r.run.state.LastCallerNumber = 7;
  r.run.state.BaudCalls[1] = -3;
  r.run.state.HourlyCalls[0] = 0.5f;
  std::vector<std::string> lines = r.Saved();
  // Saving does not raise the highest caller number to the last one; loading does that.
  EXPECT_EQ(lines[0], " 7, 0");
  EXPECT_EQ(lines[3], " 0,-3, 0, 0, 0, 0, 0, 0, 0, 0, 0");
  EXPECT_EQ(lines[5].substr(0, 6), " .5, 0");
  // Only the state file: no temporary file is left behind.
  EXPECT_EQ(r.fs.Files().size(), 1u);
}

std::string BulletinRecord(int number, int mainReads, const std::string& text) {
  BulletinEntry e{};
  e.bulletinNumber = static_cast<int16_t>(number);
  e.mainReads = static_cast<int16_t>(mainReads);
  SetTextField(e.mainDescription, text);
  return EncodeBulletinEntry(e);
}

std::string DoorRecord(const std::string& name, int times) {
  DoorEntry e{};
  SetTextField(e.doorName, name);
  e.timesEntered = static_cast<int16_t>(times);
  return EncodeDoorEntry(e);
}

TEST(State, BulletinLogRecordsGoToTheSlotOfTheirNumber) {
  StateRun r;
  // The records stand out of number order, so storing them by position would fail. The 45 bytes at
  // the end are less than a record and are passed over without an error.
  r.fs.SetFile("KALOBULL.LOG", BulletinRecord(7, 9, "SEVEN") + BulletinRecord(2, 5, "TWO") +
                                   BulletinRecord(12, 1, "TWELVE") + std::string(45, 'x'));
  r.Load(kMidMonth);
  const auto& b = r.run.bulletins;
  EXPECT_EQ(b[7].mainReads, 9);
  EXPECT_EQ(FieldText(b[7].mainDescription), "SEVEN               ");
  EXPECT_EQ(b[2].bulletinNumber, 2);
  EXPECT_EQ(b[2].mainReads, 5);
  EXPECT_EQ(b[12].mainReads, 1);
  EXPECT_EQ(b[0].bulletinNumber, 0);
  EXPECT_EQ(b[0].mainReads, 0);
  EXPECT_TRUE(FieldIsUnset(b[0].mainDescription));
  EXPECT_EQ(b[1].mainReads, 0);
}

TEST(State, LaterBulletinRecordOfTheSameNumberWins) {
  StateRun r;
  r.fs.SetFile("KALOBULL.LOG", BulletinRecord(4, 1, "OLD") + BulletinRecord(4, 2, "NEW"));
  r.Load(kMidMonth);
  // The second record replaces the first: 2 reads, not 1 + 2 = 3.
  EXPECT_EQ(r.run.bulletins[4].mainReads, 2);
}

TEST(State, BulletinNumberOutsideTheTableStopsTheRun) {
  // 1001 is one past the last slot and -1 lies before the first. A valid record ahead of them does
  // not keep the load from stopping.
  for (int number : {1001, -1}) {
    StateRun r;
    r.fs.SetFile("KALOBULL.LOG", BulletinRecord(3, 1, "A") + BulletinRecord(number, 1, "B"));
    try {
      r.Load(kMidMonth);
      ADD_FAILURE() << number << " accepted";
    } catch (const RunError& e) {
      EXPECT_NE(std::string(e.what()).find("KALOBULL.LOG"), std::string::npos) << e.what();
    }
  }
  StateRun r;
  r.fs.SetFile("KALOBULL.LOG", BulletinRecord(1000, 3, "LAST"));
  r.Load(kMidMonth);
  EXPECT_EQ(r.run.bulletins[1000].mainReads, 3);
}

TEST(State, DoorLogFillsSlotsFromOne) {
  StateRun r;
  // Unlike bulletins, doors take their slots by position in the file. The bytes of "partial" are
  // too few for a record, so slot 3 stays unset.
  r.fs.SetFile("KALODOOR.LOG", DoorRecord("LORD", 7) + DoorRecord("TW2002", 3) + "partial");
  r.Load(kMidMonth);
  EXPECT_EQ(FieldText(r.run.doors[1].doorName), "LORD    ");
  EXPECT_EQ(r.run.doors[1].timesEntered, 7);
  EXPECT_EQ(r.run.doors[2].timesEntered, 3);
  EXPECT_TRUE(FieldIsUnset(r.run.doors[3].doorName));
  EXPECT_TRUE(FieldIsUnset(r.run.doors[0].doorName));
}

TEST(State, DoorLogOfMoreThanATableStopsTheRun) {
  std::string thousand;
  // Exactly 1000 records fill slots 1 to 1000; one more raises the error.
  for (int i = 0; i < 1000; ++i) thousand += DoorRecord("D", 1);
  StateRun fits;
  fits.fs.SetFile("KALODOOR.LOG", thousand);
  fits.Load(kMidMonth);
  EXPECT_EQ(fits.run.doors[1000].timesEntered, 1);

  StateRun r;
  r.fs.SetFile("KALODOOR.LOG", thousand + DoorRecord("E", 1));
  EXPECT_THROW(r.Load(kMidMonth), RunError);
}

}  // namespace
}  // namespace kalo
