// The scratch file system: the disk's files it may see are read through
// until it writes them; whatever it writes, renames or deletes stays in
// memory and the disk keeps every byte.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/record_file.h"
#include "platform/scratch_file_system.h"
#include "platform/text_file.h"
#include "testing/memory_file_system.h"

namespace kalo {
namespace {

std::map<std::string, std::string> Snapshot(const MemoryFileSystem& fs) {
  std::map<std::string, std::string> files;
  for (const auto& [key, bytes] : fs.Files()) files[key] = *bytes;
  return files;
}

TEST(ScratchFileSystem, ChangesNothingOnTheDisk) {
  MemoryFileSystem disk;
  disk.AddFolder("SF");
  disk.SetFile("KALOSCOP.CFG", "CALLERS_LOG=SF\\CALLERS.LOG\r\n");
  disk.SetFile("SF\\JAN93.LOG", "January\r\n");
  disk.SetFile("KALOUSER.LOG", "this month's users");
  disk.SetFile("KALONEWU.LST", "[ ] ANN\r\n");
  const auto before = Snapshot(disk);

  // Everything but KALOUSER.LOG may be seen.
  ScratchFileSystem scratch(disk, [](const std::string& path) { return DosPathKey(path) != "KALOUSER.LOG"; });
  EXPECT_TRUE(scratch.Exists("kaloscop.cfg"));
  EXPECT_EQ(ReadAllLines(scratch, "SF/Jan93.log"), std::vector<std::string>{"January"});
  EXPECT_FALSE(scratch.Exists("KALOUSER.LOG"));
  EXPECT_FALSE(scratch.FileSize("KALOUSER.LOG"));
  EXPECT_THROW(scratch.OpenRead("KALOUSER.LOG"), RunError);

  // A hidden file is created afresh; a list is appended to a copy of it; a
  // record file opened for writing is a copy too.
  AppendLine(scratch, "KALOUSER.LOG", "mine");
  AppendLine(scratch, "KALONEWU.LST", "[ ] BOB");
  {
    auto record = scratch.OpenRandom("SF\\JAN93.LOG");
    record->WriteAt(0, "j");
    EXPECT_EQ(record->Size(), 9u);
  }
  EXPECT_EQ(*scratch.Written("KALOUSER.LOG"), "mine\r\n");
  EXPECT_EQ(*scratch.Written("KALONEWU.LST"), "[ ] ANN\r\n[ ] BOB\r\n");
  EXPECT_EQ(ReadAllLines(scratch, "SF\\JAN93.LOG"), std::vector<std::string>{"january"});

  // Renames, replacements and deletions.
  EXPECT_TRUE(scratch.Rename("KALONEWU.LST", "KALONEWU.JAN"));
  EXPECT_FALSE(scratch.Exists("KALONEWU.LST"));
  EXPECT_FALSE(scratch.Rename("KALOSCOP.CFG", "KALONEWU.JAN"));  // the name is taken
  ReplaceFileWhole(scratch, "KALOSCOP.CFG", "TEST=ON\r\n");
  EXPECT_EQ(*scratch.Written("KALOSCOP.CFG"), "TEST=ON\r\n");
  EXPECT_TRUE(scratch.Remove("SF\\JAN93.LOG"));
  EXPECT_FALSE(scratch.Exists("SF\\JAN93.LOG"));
  EXPECT_FALSE(scratch.Remove("SF\\JAN93.LOG"));
  EXPECT_TRUE(scratch.TryLock("KALOSCOP.LCK"));

  EXPECT_EQ(Snapshot(disk), before);
}

}  // namespace
}  // namespace kalo
