// KALODOOR.LOG: the month's doors into slots 1 onward, in file order.

#include <gtest/gtest.h>

#include <string>

#include "file_bytes.h"
#include "files/door_log.h"
#include "testing/memory_file_system.h"
#include "text/coding.h"

namespace kalo {
namespace {

using testing::DoorBytes;

// Checks that LoadDoorLog copies the records of KALODOOR.LOG into the door table from slot 1,
// leaves slots beyond the file alone and creates a log that is missing. DoorBytes makes the input,
// and each case has its own file system and table.
TEST(DoorLog, FillsSlotsFromOne) {
  MemoryFileSystem fs;
  DoorTable doors = NewDoorTable();
  SetTextField(doors[3].doorName, "KEPT");  // a DOOR_ setting beyond the file
  // A record is 8 + 20 + 2 = 30 bytes, so the 7 bytes of "partial" form no record and slot 3 keeps
  // its earlier name.
  fs.SetFile("KALODOOR.LOG", DoorBytes("TW2002", 7, "Trade Wars") + DoorBytes("LORD", 2) + "partial");
  LoadDoorLog(fs, doors);
  EXPECT_EQ(FieldText(doors[1].doorName), "TW2002  ");
  EXPECT_EQ(FieldText(doors[1].doorDescription), "Trade Wars          ");
  EXPECT_EQ(doors[1].timesEntered, 7);
  EXPECT_EQ(FieldText(doors[2].doorName), "LORD    ");
  EXPECT_EQ(doors[2].timesEntered, 2);
  EXPECT_EQ(FieldText(doors[3].doorName).substr(0, 4), "KEPT");
  EXPECT_TRUE(FieldIsUnset(doors[4].doorName));
  EXPECT_TRUE(FieldIsUnset(doors[0].doorName));
}

TEST(DoorLog, MissingLogIsCreatedEmpty) {
  MemoryFileSystem fs;
  DoorTable doors = NewDoorTable();
  LoadDoorLog(fs, doors);
  ASSERT_NE(fs.Find("KALODOOR.LOG"), nullptr);
  EXPECT_EQ(*fs.Find("KALODOOR.LOG"), "");
  EXPECT_TRUE(FieldIsUnset(doors[1].doorName));
}

TEST(DoorLog, MoreThanATableStopsTheRun) {
  std::string thousand;
  for (int i = 0; i < 1000; ++i) thousand += DoorBytes("D", 1);
  {
    MemoryFileSystem fs;
    DoorTable doors = NewDoorTable();
    fs.SetFile("KALODOOR.LOG", thousand);
    LoadDoorLog(fs, doors);
    EXPECT_EQ(doors[1000].timesEntered, 1);
  }
  {
    MemoryFileSystem fs;
    DoorTable doors = NewDoorTable();
    // The table's last slot is 1000, so record 1001 has no place and raises an error instead of
    // being dropped.
    fs.SetFile("KALODOOR.LOG", thousand + DoorBytes("E", 1));
    EXPECT_THROW(LoadDoorLog(fs, doors), RunError);
  }
}

}  // namespace
}  // namespace kalo
