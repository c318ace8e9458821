// Reading KALOSCOP.CFG: keys, values, comments, doors and bulletin
// descriptions, and the bulletin file names formed from the keys.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/configuration.h"
#include "driver/run.h"
#include "text/coding.h"
#include "test_support.h"

namespace kalo {
namespace {

using testing::Dos;

// Feeds lines to ReadConfiguration through an in-memory KALOSCOP.CFG and checks what it leaves in
// the run's settings, door table and bulletin table. ConfigRun owns the run and what the run works
// with, and its constructor sets up new tables, so a test can fill slots before reading. Read
// stores the lines, parses them and returns that same run, which can be used as long as the
// ConfigRun lives. Tests with several cases make a new ConfigRun for each, so no setting carries
// over.
struct ConfigRun {
  MemoryFileSystem fs;
  Console console;
  FixedClock clock{"06-15-1993"};
  Random random{1};
  // Built from the four members above it, so it must stay below them: members are constructed in
  // declaration order.
  Run run{fs, console, clock, random};
  ConfigRun() {
    run.doors = NewDoorTable();
    run.bulletins = NewBulletinTable();
  }
  Run& Read(const std::vector<std::string>& lines) {
    fs.SetFile("KALOSCOP.CFG", Dos(lines));
    ReadConfiguration(run);
    return run;
  }
};

// The whole 8-character field comes back with its trailing blanks, so expected names are padded,
// as in "LORD    ".
std::string Door(const Run& run, int slot) { return FieldText(run.doors[slot].doorName); }
std::string DoorText(const Run& run, int slot) {
  return FieldText(run.doors[slot].doorDescription);
}

// Blanks around key and value go, letters become capitals, and the value runs from the first "="
// to a ";". A later line for the same key wins, even when its value is empty.
TEST(Configuration, KeysAndValues) {
  struct Case {
    std::vector<std::string> lines;
    std::function<std::string(const Settings&)> get;
    std::string want;
  };
  auto bbs = [](const Settings& s) { return s.BBSNAME; };
  auto stats = [](const Settings& s) { return s.bulletinBase[kStatsBull]; };
  const std::vector<Case> cases = {
      {{"bbsname = My Board ; the main system"}, bbs, "MY BOARD"},
      {{"BBSNAME=A=B"}, bbs, "A=B"},
      {{"BBSNAME=One", "BBSNAME=Two"}, bbs, "TWO"},
      {{"BBSNAME=One", "BBSNAME="}, bbs, ""},
      // A ";" in front of the key is part of the key, not a comment.
      {{";STATS_BULL=X"}, stats, ""},
      {{"STATS_BULL=X;Y"}, stats, "X"},
      {{"STATS_BULL = ; nothing"}, stats, ""},
      // A line without "=" sets the key it names exactly, to itself.
      {{"BBSNAME"}, bbs, "BBSNAME"},
      {{" BBSNAME"}, bbs, ""},
      {{"BBSNAME "}, bbs, ""},
      {{"bbsname"}, bbs, ""},
      {{"STATS_BULL"}, stats, "STATS_BULL"},
      {{"Unknown=1", "just text", "", "BBSNAME==X"}, bbs, "=X"},
      {{"  callers_log  =  c:\\sf\\callers.log  "},
       [](const Settings& s) { return s.CALLERS_LOG; }, "C:\\SF\\CALLERS.LOG"},
      {{"sfirst=Ann", "slast=Lee"}, [](const Settings& s) { return s.SFIRST + "/" + s.SLAST; },
       "ANN/LEE"},
  };
  for (const Case& c : cases) {
    ConfigRun r;
    // The first line labels a failing case, so a case needs at least one line.
    EXPECT_EQ(c.get(r.Read(c.lines).settings), c.want) << c.lines[0];
  }
}

// A later N clears LOCAL_CALLS, but a later OFF does not clear TEST. TEST wants exactly ON once
// the comment and blanks are gone, so ONE leaves it 0. In " no, yes" the later yes does not count.
TEST(Configuration, Flags) {
  struct Case {
    std::vector<std::string> lines;
    int localCalls;
    int test;
  };
  const std::vector<Case> cases = {
      {{"LOCAL_CALLS=yes"}, 1, 0},
      {{"LOCAL_CALLS=Y"}, 1, 0},
      {{"LOCAL_CALLS=N"}, 0, 0},
      {{"LOCAL_CALLS="}, 0, 0},
      {{"LOCAL_CALLS= no, yes"}, 0, 0},
      {{"LOCAL_CALLS=Y", "LOCAL_CALLS=N"}, 0, 0},
      {{"TEST=on"}, 0, 1},
      {{"TEST=on", "TEST=OFF"}, 0, 1},
      {{"TEST=OFF"}, 0, 0},
      {{"TEST=ON ; collect"}, 0, 1},
      {{"TEST=ONE"}, 0, 0},
      {{"TEST"}, 0, 0},
  };
  for (const Case& c : cases) {
    ConfigRun r;
    const Settings& s = r.Read(c.lines).settings;
    EXPECT_EQ(s.LOCAL_CALLS, c.localCalls) << c.lines.back();
    EXPECT_EQ(s.TEST, c.test) << c.lines.back();
  }
}

TEST(Configuration, BulletinNames) {
  for (const char* dir : {"C:\\SF\\DISPLAY", "c:\\sf\\display\\"}) {
    ConfigRun r;
    const Settings& s = r.Read({"STATS_BULL=stats", std::string("DISPLAY_DIR=") + dir}).settings;
    // Both spellings of the folder must end as one form, in capitals with a single closing
    // backslash, since the file names are made by joining straight onto it.
    EXPECT_EQ(s.DISPLAY_DIR, "C:\\SF\\DISPLAY\\");
    // The folder given after the bulletin key still applies to it.
    EXPECT_EQ(s.bulletins[kStatsBull].plain, "C:\\SF\\DISPLAY\\STATS.BBS");
    EXPECT_EQ(s.bulletins[kStatsBull].color, "C:\\SF\\DISPLAY\\STATS.CLR");
    EXPECT_EQ(s.bulletins[kTimeBull].plain, "C:\\SF\\DISPLAY\\NONE.BBS");
  }
  {
    ConfigRun r;
    const Settings& s = r.Read({"STATS_BULL=STATS", "DISPLAY_DIR="}).settings;
    // A DISPLAY_DIR key with an empty value still gets its backslash, which puts the files in the
    // root folder. Leaving the key out, as in the next block, adds nothing.
    EXPECT_EQ(s.bulletins[kStatsBull].plain, "\\STATS.BBS");
  }
  {
    // No folder and no name: NONE in the current folder, for every key.
    ConfigRun r;
    const Settings& s = r.Read({"TIME_BULL=", "top_hour_user_bull=hours"}).settings;
    EXPECT_EQ(s.DISPLAY_DIR, "");
    EXPECT_EQ(s.bulletins[kTimeBull].plain, "NONE.BBS");
    EXPECT_EQ(s.bulletins[kTimeBull].color, "NONE.CLR");
    EXPECT_EQ(s.bulletins[kTopHourUserBull].plain, "HOURS.BBS");
    for (int b = 0; b < kTopHourUserBull; ++b) {
      EXPECT_EQ(s.bulletins[b].plain, "NONE.BBS") << kBulletinKeys[b];
    }
  }
  {
    // Every key fills its own pair.
    ConfigRun r;
    std::vector<std::string> lines;
    for (int b = 0; b < kBulletinCount; ++b) {
      // The name carries the index, so key 3 must give B3.CLR in pair 3; a key list out of step
      // with the bulletin numbers would show here.
      lines.push_back(std::string(kBulletinKeys[b]) + "=B" + std::to_string(b));
    }
    const Settings& s = r.Read(lines).settings;
    for (int b = 0; b < kBulletinCount; ++b) {
      EXPECT_EQ(s.bulletins[b].color, "B" + std::to_string(b) + ".CLR");
    }
  }
}

TEST(Configuration, BulletinDescriptions) {
  ConfigRun r;
  // The number in the key picks the slot and is rounded with halves to even: 2.5 gives 2 and 3.5
  // gives 4. Text that is no number, like X, gives slot 0. The type is written kalo::Run because
  // inside a test body plain Run finds the method of googletest's Test class.
  kalo::Run& run = r.Read({"MBULL_12=New Files", "DBULL_3 = Door news ; comment", "MBULL_X=Nowhere",
                     "MBULL_2.5=Two", "MBULL_3.5=Four", "mbull_7=first", "MBULL_7=Second",
                     "DBULL_1000=Last", "MBULL_ 9=Nine",
                     "MBULL_5=A description longer than twenty"});
  const auto& b = run.bulletins;
  EXPECT_EQ(FieldText(b[12].mainDescription), "NEW FILES           ");
  EXPECT_EQ(FieldText(b[3].doorBulletinDescription), "DOOR NEWS           ");
  EXPECT_EQ(FieldText(b[0].mainDescription), "NOWHERE             ");
  EXPECT_EQ(FieldText(b[2].mainDescription), "TWO                 ");
  EXPECT_EQ(FieldText(b[4].mainDescription), "FOUR                ");
  EXPECT_EQ(FieldText(b[7].mainDescription), "SECOND              ");
  EXPECT_EQ(FieldText(b[1000].doorBulletinDescription), "LAST                ");
  EXPECT_EQ(FieldText(b[9].mainDescription), "NINE                ");
  EXPECT_EQ(FieldText(b[5].mainDescription), "A DESCRIPTION LONGER");
  // The other description and the counts are not touched.
  EXPECT_TRUE(FieldIsUnset(b[12].doorBulletinDescription));
  EXPECT_EQ(b[12].bulletinNumber, 0);
}

TEST(Configuration, BulletinNumberOutOfRangeStopsTheRun) {
  for (const char* line : {"MBULL_1001=X", "MBULL_-1=X", "DBULL_1000.6=X", "DBULL_99999999999=X"}) {
    ConfigRun r;
    try {
      r.Read({"BBSNAME=B", line});
      ADD_FAILURE() << line << " was accepted";
    } catch (const RunError& e) {
      EXPECT_NE(std::string(e.what()).find("KALOSCOP.CFG line 2"), std::string::npos) << e.what();
    }
  }
  ConfigRun r;
  EXPECT_NO_THROW(r.Read({"DBULL_1000.5=X", "MBULL_-0.5=Y"}));  // 1000 and 0, halves to even
}

TEST(Configuration, Doors) {
  ConfigRun r;
  // A door the month's door log already put in slot 1.
  SetTextField(r.run.doors[1].doorName, "LORD");
  r.run.doors[1].timesEntered = 4;
  // Each DOOR_ line with "=" takes the next free slot without looking for the name, so LORD lands
  // in slots 2 and 4 although slot 1 already has it.
  kalo::Run& run = r.Read({"DOOR_LORD=Legend of the Red Dragon", "DOOR_TRADEWARS=Trade Wars",
                     "door_lord = again", "DOOR_=X", "DOOR_ADV"});
  EXPECT_EQ(Door(run, 1), "LORD    ");
  EXPECT_EQ(run.doors[1].timesEntered, 4);
  EXPECT_TRUE(FieldIsUnset(run.doors[1].doorDescription));
  EXPECT_EQ(Door(run, 2), "LORD    ");
  EXPECT_EQ(DoorText(run, 2), "LEGEND OF THE RED DR");
  EXPECT_EQ(Door(run, 3), "TRADEWAR");
  EXPECT_EQ(DoorText(run, 3), "TRADE WARS          ");
  EXPECT_EQ(Door(run, 4), "LORD    ");
  EXPECT_EQ(DoorText(run, 4), "AGAIN               ");
  EXPECT_EQ(Door(run, 5), "        ");
  EXPECT_EQ(DoorText(run, 5), "X                   ");
  EXPECT_TRUE(FieldIsUnset(run.doors[6].doorName));  // DOOR_ADV has no "="
  EXPECT_TRUE(FieldIsUnset(run.doors[0].doorName));
}

TEST(Configuration, DoorLineWithFullTableDoesNothing) {
  ConfigRun r;
  for (int i = 1; i <= kTableCapacity; ++i) SetTextField(r.run.doors[i].doorName, "D");
  kalo::Run& run = r.Read({"DOOR_NEW=X"});
  // Starts at 0 so that a full table spilling into the unused slot is noticed too.
  for (int i = 0; i <= kTableCapacity; ++i) {
    ASSERT_NE(Door(run, i), "NEW     ") << i;
  }
}

TEST(Configuration, MissingFileStopsTheRun) {
  ConfigRun r;
  try {
    // Called directly because Read would create the file first.
    ReadConfiguration(r.run);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_NE(std::string(e.what()).find("KALOSCOP.CFG"), std::string::npos);
  }
}

TEST(Configuration, EmptyFileGivesDefaults) {
  ConfigRun r;
  const Settings& s = r.Read({}).settings;
  EXPECT_EQ(s.CALLERS_LOG, "");
  EXPECT_EQ(s.LOCAL_CALLS, 0);
  EXPECT_EQ(s.bulletins[kStatsBull].plain, "NONE.BBS");
}

}  // namespace
}  // namespace kalo
