// Reading KALOSCOP.CFG: keys, values, comments, doors and bulletin
// descriptions, and the bulletin file names formed from the keys.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "file_bytes.h"
#include "files/configuration_file.h"
#include "testing/memory_file_system.h"
#include "text/coding.h"

namespace kalo {
namespace {

using testing::Dos;

// The tables as a run has them when it reads the configuration.
struct ConfigRun {
  MemoryFileSystem fs;
  DoorTable doors = NewDoorTable();
  BulletinTable bulletins = NewBulletinTable();
  Settings settings;
  // Replaces the configuration file and reads it into the same tables, so doors and descriptions
  // already there are kept for the reader to deal with. The reference returned is to the member:
  // it lasts as long as this object, and another call changes what it shows.
  const Settings& Read(const std::vector<std::string>& lines) {
    fs.SetFile("KALOSCOP.CFG", Dos(lines));
    settings = ReadConfiguration(fs, doors, bulletins);
    return settings;
  }
  // Gives the whole field, blanks included, which is why the expected names below are padded to 8
  // characters and the descriptions to 20.
  std::string Door(int slot) const { return FieldText(doors[static_cast<size_t>(slot)].doorName); }
  std::string DoorText(int slot) const { return FieldText(doors[static_cast<size_t>(slot)].doorDescription); }
};

TEST(Configuration, KeysAndValues) {
  struct Case {
    std::vector<std::string> lines;
    std::function<std::string(const Settings&)> get;
    std::string want;
  };
  auto bbs = [](const Settings& s) { return s.bbsName; };
  auto stats = [](const Settings& s) { return s.bulletinBase[kStatsBull]; };
  // A line splits at its first "=", so "BBSNAME=A=B" gives "A=B" and "BBSNAME==X" gives "=X".
  // Blanks around key and value are dropped, both are taken in upper case, and a ";" in the value
  // cuts off the rest. When a key is repeated the last line wins, even if its value is empty.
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
       [](const Settings& s) { return s.callersLog; }, "C:\\SF\\CALLERS.LOG"},
      {{"sfirst=Ann", "slast=Lee"}, [](const Settings& s) { return s.sfirst + "/" + s.slast; },
       "ANN/LEE"},
  };
  for (const Case& c : cases) {
    // A new set of tables and settings for each case, so that no value from an earlier case can
    // satisfy a later one.
    ConfigRun r;
    EXPECT_EQ(c.get(r.Read(c.lines)), c.want) << c.lines[0];
  }
}

TEST(Configuration, Flags) {
  struct Case {
    std::vector<std::string> lines;
    bool localCalls;
    bool test;
  };
  // The two flags differ when repeated: LOCAL_CALLS follows its last line, while TEST stays on
  // once a line has set it, even if TEST=OFF comes later. "no, yes" holds a Y but is still a no,
  // and TEST needs the whole value to be ON, so ONE does not count.
  const std::vector<Case> cases = {
      {{"LOCAL_CALLS=yes"}, true, false},
      {{"LOCAL_CALLS=Y"}, true, false},
      {{"LOCAL_CALLS=N"}, false, false},
      {{"LOCAL_CALLS="}, false, false},
      {{"LOCAL_CALLS= no, yes"}, false, false},
      {{"LOCAL_CALLS=Y", "LOCAL_CALLS=N"}, false, false},
      {{"TEST=on"}, false, true},
      {{"TEST=on", "TEST=OFF"}, false, true},
      {{"TEST=OFF"}, false, false},
      {{"TEST=ON ; collect"}, false, true},
      {{"TEST=ONE"}, false, false},
      {{"TEST"}, false, false},
  };
  for (const Case& c : cases) {
    ConfigRun r;
    const Settings& s = r.Read(c.lines);
    EXPECT_EQ(s.localCalls, c.localCalls) << c.lines.back();
    EXPECT_EQ(s.testMode, c.test) << c.lines.back();
  }
}

TEST(Configuration, BulletinNames) {
  // With or without the closing backslash, and in either case, the folder must come out the same;
  // otherwise the file name would be joined to the folder name or follow a doubled backslash.
  for (const char* dir : {"C:\\SF\\DISPLAY", "c:\\sf\\display\\"}) {
    ConfigRun r;
    const Settings& s = r.Read({"STATS_BULL=stats", std::string("DISPLAY_DIR=") + dir});
    EXPECT_EQ(s.displayDir, "C:\\SF\\DISPLAY\\");
    // The folder given after the bulletin key still applies to it.
    EXPECT_EQ(s.bulletins[kStatsBull].plain, "C:\\SF\\DISPLAY\\STATS.BBS");
    EXPECT_EQ(s.bulletins[kStatsBull].color, "C:\\SF\\DISPLAY\\STATS.CLR");
    // A key that was never given still gets a name, and the folder applies to that one too.
    EXPECT_EQ(s.bulletins[kTimeBull].plain, "C:\\SF\\DISPLAY\\NONE.BBS");
  }
  for (const char* empty : {"DISPLAY_DIR=", "DISPLAY_DIR = ; the root"}) {
    // A folder key without a folder would put the bulletins in the root
    // folder of the drive: the run stops instead.
    ConfigRun r;
    try {
      r.Read({"STATS_BULL=STATS", empty});
      ADD_FAILURE() << empty << " was accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.Path(), "KALOSCOP.CFG");
      // The message has to name the key, since the path alone does not tell the user which line to
      // mend.
      EXPECT_NE(e.Reason().find("DISPLAY_DIR"), std::string::npos) << e.what();
    }
  }
  {
    // No folder and no name: NONE in the current folder, for every key.
    ConfigRun r;
    const Settings& s = r.Read({"TIME_BULL=", "top_hour_user_bull=hours"});
    EXPECT_EQ(s.displayDir, "");
    EXPECT_EQ(s.bulletins[kTimeBull].plain, "NONE.BBS");
    EXPECT_EQ(s.bulletins[kTimeBull].color, "NONE.CLR");
    EXPECT_EQ(s.bulletins[kTopHourUserBull].plain, "HOURS.BBS");
    // Runs over the keys before the one that was given a name; that one is checked above.
    for (int b = 0; b < kTopHourUserBull; ++b) {
      EXPECT_EQ(s.bulletins[b].plain, "NONE.BBS") << kBulletinKeys[b];
    }
  }
  {
    // Every key fills its own pair.
    ConfigRun r;
    std::vector<std::string> lines;
    for (int b = 0; b < kBulletinCount; ++b) {
      // Each key gets a value made from its own index, such as "B3" for key 3, so two keys that
      // were mixed up would show as a wrong name.
      lines.push_back(std::string(kBulletinKeys[b]) + "=B" + std::to_string(b));
    }
    const Settings& s = r.Read(lines);
    for (int b = 0; b < kBulletinCount; ++b) {
      EXPECT_EQ(s.bulletins[b].color, "B" + std::to_string(b) + ".CLR");
    }
  }
}

TEST(Configuration, BulletinDescriptions) {
  ConfigRun r;
  // The text after the prefix is read as a number and rounded, halves to even: 2.5 goes to slot 2
  // and 3.5 to slot 4. Text that is no number, like X, gives slot 0, and a blank before the 9 does
  // no harm. The second line for 7 replaces the first, and a long description is cut at 20
  // characters.
  r.Read({"MBULL_12=New Files", "DBULL_3 = Door news ; comment", "MBULL_X=Nowhere",
                     "MBULL_2.5=Two", "MBULL_3.5=Four", "mbull_7=first", "MBULL_7=Second",
                     "DBULL_1000=Last", "MBULL_ 9=Nine",
                     "MBULL_5=A description longer than twenty"});
  const BulletinTable& b = r.bulletins;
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
  // The range is checked after rounding: 1000.6 becomes 1001 and is refused. 99999999999 does not
  // fit in 32 bits and must be refused as well, not wrapped into some valid slot.
  for (const char* line : {"MBULL_1001=X", "MBULL_-1=X", "DBULL_1000.6=X", "DBULL_99999999999=X"}) {
    ConfigRun r;
    try {
      r.Read({"BBSNAME=B", line});
      ADD_FAILURE() << line << " was accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.Path(), "KALOSCOP.CFG");
      EXPECT_EQ(e.Reason().rfind("line 2:", 0), 0u) << e.what();
    }
  }
  ConfigRun r;
  EXPECT_NO_THROW(r.Read({"DBULL_1000.5=X", "MBULL_-0.5=Y"}));  // 1000 and 0, halves to even
}

TEST(Configuration, Doors) {
  ConfigRun r;
  // A door the month's door log already put in slot 1.
  SetTextField(r.doors[1].doorName, "LORD");
  r.doors[1].timesEntered = 4;
  // Each door line with a "=" takes the next slot, without looking for a door of the same name:
  // LORD is in slot 1 already, yet the two lines for it fill slots 2 and 4. Names are cut at 8
  // characters, so TRADEWARS becomes TRADEWAR, and an empty name still uses up a slot, filled with
  // blanks.
  r.Read({"DOOR_LORD=Legend of the Red Dragon", "DOOR_TRADEWARS=Trade Wars",
                     "door_lord = again", "DOOR_=X", "DOOR_ADV"});
  EXPECT_EQ(r.Door(1), "LORD    ");
  EXPECT_EQ(r.doors[1].timesEntered, 4);
  EXPECT_TRUE(FieldIsUnset(r.doors[1].doorDescription));
  EXPECT_EQ(r.Door(2), "LORD    ");
  EXPECT_EQ(r.DoorText(2), "LEGEND OF THE RED DR");
  EXPECT_EQ(r.Door(3), "TRADEWAR");
  EXPECT_EQ(r.DoorText(3), "TRADE WARS          ");
  EXPECT_EQ(r.Door(4), "LORD    ");
  EXPECT_EQ(r.DoorText(4), "AGAIN               ");
  EXPECT_EQ(r.Door(5), "        ");
  EXPECT_EQ(r.DoorText(5), "X                   ");
  EXPECT_TRUE(FieldIsUnset(r.doors[6].doorName));  // DOOR_ADV has no "="
  // Doors are kept from slot 1 on; slot 0 must stay unset.
  EXPECT_TRUE(FieldIsUnset(r.doors[0].doorName));
}

TEST(Configuration, DoorLineWithFullTableDoesNothing) {
  ConfigRun r;
  // Fills slots 1 to the capacity and leaves slot 0 unset, so the check below, which starts at 0,
  // also catches a door that slipped in there.
  for (int i = 1; i <= kTableCapacity; ++i) SetTextField(r.doors[static_cast<size_t>(i)].doorName, "D");
  r.Read({"DOOR_NEW=X"});
  for (int i = 0; i <= kTableCapacity; ++i) {
    ASSERT_NE(r.Door(i), "NEW     ") << i;
  }
}

TEST(Configuration, MissingFileStopsTheRun) {
  ConfigRun r;
  try {
    // Calls the reader directly, because Read would create the file first.
    ReadConfiguration(r.fs, r.doors, r.bulletins);
    ADD_FAILURE() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.Path(), "KALOSCOP.CFG");
  }
}

// What a Windows editor writes: a byte-order mark in front of the first
// key, tabs lining up the values, LF or CR LF line ends; and a file saved
// as UTF-16, which stops the run saying how to save it instead.
TEST(Configuration, ForgivesWhatWindowsEditorsWrite) {
  // Widens each character with a zero byte, in front for big-endian and behind for little-endian,
  // which is right only for ASCII text. The braces build a two-character string, so the zero byte
  // is kept.
  auto utf16 = [](const std::string& text, bool bigEndian, bool mark) {
    std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (char c : text) out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
  };
  const std::string text = "CALLERS_LOG=C.LOG\r\nBBSNAME=My Board\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    std::string bbsName;  // "" when the run stops
  };
  // The byte-order mark is tried before each of the two keys, since a mark left in place would
  // spoil only the key that follows it. In the second of these the literal is split after \xBF
  // because the B of BBSNAME is a hex digit and would be read as part of the escape.
  const std::vector<Case> cases = {
      {"CR LF", text, "MY BOARD"},
      {"LF", "CALLERS_LOG=C.LOG\nBBSNAME=My Board\n", "MY BOARD"},
      {"a byte-order mark", "\xEF\xBB\xBF" + text, "MY BOARD"},
      {"a byte-order mark before BBSNAME", "\xEF\xBB\xBF" "BBSNAME=My Board\nCALLERS_LOG=C.LOG\n", "MY BOARD"},
      {"tabs around key and value", "\tCALLERS_LOG\t=\tC.LOG\t; log\r\nBBSNAME \t=  My Board\t\r\n", "MY BOARD"},
      {"a tab inside a value", "CALLERS_LOG=C.LOG\nBBSNAME=My\tBoard\n", "MY\tBOARD"},
      {"UTF-16 little-endian", utf16(text, false, true), ""},
      {"UTF-16 big-endian", utf16(text, true, true), ""},
      {"UTF-16 without its mark", utf16(text, false, false), ""},
  };
  for (const Case& c : cases) {
    ConfigRun r;
    // The bytes are stored as they stand; Read takes separate lines and would settle the line ends
    // itself.
    r.fs.SetFile("KALOSCOP.CFG", c.bytes);
    try {
      const Settings s = ReadConfiguration(r.fs, r.doors, r.bulletins);
      EXPECT_EQ(s.bbsName, c.bbsName) << c.what;
      // This also guards the UTF-16 cases: if such a file were read without an error and gave an
      // empty board name, the check above would pass, but this one would not.
      EXPECT_EQ(s.callersLog, "C.LOG") << c.what;
    } catch (const RunError& e) {
      // Only the cases with an empty name may end here; a readable file that stops the run fails
      // with the error's own text.
      EXPECT_EQ(c.bbsName, "") << c.what << ": " << e.what();
      EXPECT_EQ(e.Path(), "KALOSCOP.CFG");
      EXPECT_NE(e.Reason().find("UTF-16"), std::string::npos) << e.what();
      EXPECT_NE(e.Reason().find("save it as plain text"), std::string::npos) << e.what();
    }
  }
}

TEST(Configuration, EmptyFileGivesDefaults) {
  ConfigRun r;
  // An empty file is not an error, unlike a missing one: each setting checked here keeps its
  // default, and the bulletin names are still formed.
  const Settings& s = r.Read({});
  EXPECT_EQ(s.callersLog, "");
  EXPECT_FALSE(s.localCalls);
  EXPECT_EQ(s.bulletins[kStatsBull].plain, "NONE.BBS");
}

}  // namespace
}  // namespace kalo
