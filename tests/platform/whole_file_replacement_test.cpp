// Files rewritten whole: a failure half way leaves the old file and no
// half-written new one.
#include <gtest/gtest.h>

#include "testing/faulty_file_system.h"
#include "testing/memory_file_system.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace kalo::testing {
namespace {

TEST(WholeFileReplacement, FullDiskLeavesTheOldFileAndNoTemporaryFile) {
  MemoryFileSystem fs;
  fs.SetFile("KALOSCOP.DAT", "old state\r\n");
  FaultyFileSystem faulty(fs);
  faulty.DiskFullAfter(4);
  EXPECT_THROW(ReplaceFileWhole(faulty, "KALOSCOP.DAT", "the new state\r\n"), RunError);
  EXPECT_EQ(*fs.Find("KALOSCOP.DAT"), "old state\r\n");
  EXPECT_EQ(fs.Files().size(), 1u);
}

// Records 1, 2 ... go over the start; what the file held beyond them
// stays, as an in-place rewrite leaves it.
TEST(WholeFileReplacement, RecordsOverTheStartKeepTheRest) {
  struct Case {
    const char* old;
    const char* records;
    const char* after;
    uint64_t count;
  } cases[] = {
      {"AABBCCx", "ZZ", "ZZBBCCx", 3},  // fewer records: the surplus and the broken tail stay
      {"AAx", "YYZZ", "YYZZ", 2},       // more records: the file grows over the broken tail
      {nullptr, "ZZ", "ZZ", 1},         // a missing file is created
      {"AABB", "", "AABB", 2},          // no records: the file is unchanged
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    if (c.old) fs.SetFile("KALODOOR.LOG", c.old);
    EXPECT_EQ(OverwriteRecordsWhole(fs, "KALODOOR.LOG", c.records, 2), c.count) << c.after;
    EXPECT_EQ(*fs.Find("KALODOOR.LOG"), c.after);
    EXPECT_EQ(fs.Files().size(), 1u);
  }
}

TEST(WholeFileReplacement, RecordsThatCannotBeWrittenLeaveTheOldFile) {
  MemoryFileSystem fs;
  fs.SetFile("KALOUSER.LOG", "AABBCC");
  FaultyFileSystem faulty(fs);
  faulty.DiskFullAfter(3);
  EXPECT_THROW(OverwriteRecordsWhole(faulty, "KALOUSER.LOG", "CCAABB", 2), RunError);
  EXPECT_EQ(*fs.Find("KALOUSER.LOG"), "AABBCC");
  EXPECT_EQ(fs.Files().size(), 1u);
}

}  // namespace
}  // namespace kalo::testing
