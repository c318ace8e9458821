// KALOBULL.LOG: each record goes to the slot of its bulletin's number.

#include <gtest/gtest.h>

#include <string>

#include "file_bytes.h"
#include "files/bulletin_log.h"
#include "testing/memory_file_system.h"
#include "text/coding.h"

namespace kalo {
namespace {

using testing::BulletinBytes;

TEST(BulletinLog, RecordsGoToTheSlotOfTheirNumber) {
  MemoryFileSystem fs;
  BulletinTable b = NewBulletinTable();
  // The file order is 7, 2, 12, so a loader that filled slots by position would fail the checks
  // below. The 45 bytes after the third record must neither stop the load nor disturb the slots
  // checked.
  fs.SetFile("KALOBULL.LOG", BulletinBytes(7, 9, "SEVEN") + BulletinBytes(2, 5, "TWO") +
                                 BulletinBytes(12, 1, "TWELVE") + std::string(45, 'x'));
  LoadBulletinLog(fs, b);
  EXPECT_EQ(b[7].mainReads, 9);
  EXPECT_EQ(FieldText(b[7].mainDescription), "SEVEN               ");
  EXPECT_EQ(b[2].bulletinNumber, 2);
  EXPECT_EQ(b[2].mainReads, 5);
  EXPECT_EQ(b[12].mainReads, 1);
  EXPECT_EQ(b[0].bulletinNumber, 0);
  EXPECT_EQ(b[0].mainReads, 0);
  EXPECT_TRUE(FieldIsUnset(b[0].mainDescription));
  // Slot 1 has no record; counting records from 1 would have put the 9 readings of bulletin 7
  // here.
  EXPECT_EQ(b[1].mainReads, 0);
}

TEST(BulletinLog, LaterRecordOfTheSameNumberWins) {
  MemoryFileSystem fs;
  BulletinTable b = NewBulletinTable();
  // Both records land in slot 4 in file order, and the second replaces the first: adding the
  // counts would give 3, not 2.
  fs.SetFile("KALOBULL.LOG", BulletinBytes(4, 1, "OLD") + BulletinBytes(4, 2, "NEW"));
  LoadBulletinLog(fs, b);
  EXPECT_EQ(b[4].mainReads, 2);
}

TEST(BulletinLog, NumberOutsideTheTableStopsTheRun) {
  for (int number : {1001, -1}) {
    MemoryFileSystem fs;
    BulletinTable b = NewBulletinTable();
    // The valid record comes first, so the error must come from the second one.
    fs.SetFile("KALOBULL.LOG", BulletinBytes(3, 1, "A") + BulletinBytes(number, 1, "B"));
    try {
      LoadBulletinLog(fs, b);
      ADD_FAILURE() << number << " accepted";
    } catch (const RunError& e) {
      EXPECT_EQ(e.Path(), "KALOBULL.LOG") << e.what();
    }
  }
  MemoryFileSystem fs;
  BulletinTable b = NewBulletinTable();
  // 1000 is the last slot, so the limit that refuses 1001 must still let this one in.
  fs.SetFile("KALOBULL.LOG", BulletinBytes(1000, 3, "LAST"));
  LoadBulletinLog(fs, b);
  EXPECT_EQ(b[1000].mainReads, 3);
}

}  // namespace
}  // namespace kalo
