// KALOSCOP.DAT: the month's counters and the resume point.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_bytes.h"
#include "files/state_file.h"
#include "testing/memory_file_system.h"

namespace kalo {
namespace {

using testing::Dos;

// A run on day `today` of the month.
struct StateRun {
  MemoryFileSystem fs;
  int today;
  LoadedState loaded;
  explicit StateRun(int today = 15) : today(today) {}
  MonthlyState& Load(const std::vector<std::string>& lines) {
    fs.SetFile("KALOSCOP.DAT", Dos(lines));
    loaded = LoadStateFile(fs, today);
    return loaded.state;
  }
  std::vector<std::string> Saved(bool monthChanged = false) {
    SaveStateFile(fs, loaded.state, monthChanged);
    std::vector<std::string> lines;
    const std::string& text = *fs.Find("KALOSCOP.DAT");
    size_t start = 0;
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
  r.loaded = LoadStateFile(r.fs, r.today);
  EXPECT_FALSE(r.loaded.found);
  EXPECT_FALSE(r.fs.Exists("KALOSCOP.DAT"));  // the save writes it
  EXPECT_EQ(r.loaded.state.HighestRunDay, 0);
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
  EXPECT_EQ(s.EventCounters[Event::Calls], 401);
  EXPECT_EQ(*s.EventCounters.Slot(44), 522);
  // Line 9 is never read: counters 45 to 66 start from zero.
  EXPECT_EQ(*s.EventCounters.Slot(45), 0);
  EXPECT_EQ(*s.EventCounters.Slot(66), 0);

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
  const std::vector<Case> cases = {
      {" 1, 1", true, 1, 1},     {"57", true, 57, 57},        {" 12, 0", true, 12, 12},
      {" 12,", true, 12, 12},    {" 5,abc", true, 5, 5},      {" 12 ,30", true, 12, 30},
      {" 0, 99", false, 0, 0},   {" .5, 3", false, 0, 0},     {"-4, 3", false, 0, 0},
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
    EXPECT_EQ(r.loaded.found, c.loaded) << "[" << c.line << "]";
  }
}

// A state file that is there but holds no first number would start the
// month again and count every call twice: the run stops, naming the file
// and how to start afresh, and leaves it as it is.
TEST(State, AnEmptyOrUnreadableStateFileStopsTheRun) {
  for (const std::string& bytes : {std::string(), std::string("\r\n"), std::string("abc\r\n 1, 1\r\n"),
                                   std::string("\x1a\x07\xff binary")}) {
    MemoryFileSystem fs;
    fs.SetFile("KALOSCOP.DAT", bytes);
    try {
      LoadStateFile(fs, 15);
      ADD_FAILURE() << "[" << bytes << "] was taken for a state";
    } catch (const RunError& e) {
      EXPECT_EQ(e.Path(), "KALOSCOP.DAT");
      EXPECT_NE(e.Reason().find("afresh"), std::string::npos) << e.Reason();
    }
    EXPECT_EQ(*fs.Find("KALOSCOP.DAT"), bytes);
  }
  // A missing one starts the month from zero, and is not created.
  MemoryFileSystem fs;
  EXPECT_FALSE(LoadStateFile(fs, 15).found);
  EXPECT_FALSE(fs.Exists("KALOSCOP.DAT"));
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
  EXPECT_EQ(s.EventCounters[Event::Calls], 45);
  EXPECT_EQ(*s.EventCounters.Slot(43), 87);
  EXPECT_EQ(*s.EventCounters.Slot(44), 0);  // "x"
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
    int today;
    std::string line2;
    float want;
  };
  const std::vector<Case> cases = {{15, " 930601, 800, 15", 15},
                                   {15, " 930601, 800, 12", 15},
                                   {3, " 930601, 800, 12", 12},
                                   {31, " 930601, 800, 0", 31}};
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
  *r.loaded.state.EventCounters.Slot(60) = 9;
  EXPECT_EQ(r.Saved(true), (std::vector<std::string>{" 1234, 1240", "0,0,0", "0,0", Zeros(11),
                                                  Zeros(8), Zeros(24), Zeros(22), Zeros(22),
                                                  Zeros(22)}));
  const MonthlyState& s = r.loaded.state;
  EXPECT_EQ(s.BaudCalls[3], 0);
  EXPECT_EQ(*s.EventCounters.Slot(60), 0);
  EXPECT_EQ(s.PeriodStartDate, 930801);  // the scalars stay
}

TEST(State, SaveWritesNegativeAndFractionalValuesInNumberForm) {
  StateRun r;
  r.loaded.state.LastCallerNumber = 7;
  r.loaded.state.BaudCalls[1] = -3;
  r.loaded.state.HourlyCalls[0] = 0.5f;
  std::vector<std::string> lines = r.Saved();
  EXPECT_EQ(lines[0], " 7, 0");
  EXPECT_EQ(lines[3], " 0,-3, 0, 0, 0, 0, 0, 0, 0, 0, 0");
  EXPECT_EQ(lines[5].substr(0, 6), " .5, 0");
  // Only the state file: no temporary file is left behind.
  EXPECT_EQ(r.fs.Files().size(), 1u);
}

// A caller number of 10,000,000 or more is written with all its digits, so
// that the next run resumes after it instead of after call 1.
TEST(State, LargeCallerNumbersReadBackWhole) {
  StateRun r;
  r.loaded.state.LastCallerNumber = 10000001;
  r.loaded.state.HighestCallerNumber = 10000002;
  r.loaded.state.EventCounters[Event::Calls] = 12345678;
  std::vector<std::string> lines = r.Saved();
  EXPECT_EQ(lines[0], " 10000001, 10000002");
  const MonthlyState& back = LoadStateFile(r.fs, 15).state;
  EXPECT_EQ(back.LastCallerNumber, 10000001);
  EXPECT_EQ(back.HighestCallerNumber, 10000002);
  EXPECT_EQ(back.EventCounters[Event::Calls], 12345678);
}

}  // namespace
}  // namespace kalo
