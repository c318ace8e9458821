// DOS text files: appending, creating, reading whole; whole-file
// replacement.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_file.h"
#include "testing/memory_file_system.h"

namespace kalo {
namespace {

using Lines = std::vector<std::string>;

TEST(TextFiles, AppendTouchReadAndJoin) {
  MemoryFileSystem fs;
  TouchFile(fs, "CALLERS.LOG");
  ASSERT_NE(fs.Find("CALLERS.LOG"), nullptr);
  EXPECT_EQ(*fs.Find("CALLERS.LOG"), "");
  AppendLine(fs, "KALONEWU.LST", "[ ] MARY SMITH is a new user as of 06-02-93");
  AppendLine(fs, "kalonewu.lst", "\xF9\xF9");
  EXPECT_EQ(*fs.Find("KALONEWU.LST"), "[ ] MARY SMITH is a new user as of 06-02-93\r\n\xF9\xF9\r\n");
  TouchFile(fs, "KALONEWU.LST");  // leaves it as it is
  EXPECT_EQ(ReadAllLines(fs, "KALONEWU.LST"),
            (Lines{"[ ] MARY SMITH is a new user as of 06-02-93", "\xF9\xF9"}));
  EXPECT_EQ(JoinDosLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

// A file system whose Replace always fails, as on a disk that refuses it.
class RefusingReplace : public MemoryFileSystem {
 public:
  bool Replace(const std::string&, const std::string&) override { return false; }
};

TEST(ReplaceFileWhole, PutsTheNewBytesInPlaceAndLeavesNoTemporaryFile) {
  MemoryFileSystem fs;
  fs.SetFile("DISPLAY\\STATS.BBS", "old contents\r\n");
  fs.AddFolder("DISPLAY");
  ReplaceFileWhole(fs, "DISPLAY\\STATS.BBS", "new\r\n");
  EXPECT_EQ(*fs.Find("DISPLAY\\STATS.BBS"), "new\r\n");
  EXPECT_EQ(fs.Files().size(), 1u);
  ReplaceFileWhole(fs, "NEW.BBS", "");
  EXPECT_EQ(*fs.Find("NEW.BBS"), "");
}

TEST(ReplaceFileWhole, AFailedReplaceKeepsTheOldFileAndStopsTheRun) {
  RefusingReplace fs;
  fs.SetFile("STATS.BBS", "old\r\n");
  try {
    ReplaceFileWhole(fs, "STATS.BBS", "new\r\n");
    FAIL();
  } catch (const RunError& e) {
    EXPECT_NE(std::string(e.what()).find("STATS.BBS"), std::string::npos);
  }
  EXPECT_EQ(*fs.Find("STATS.BBS"), "old\r\n");
  EXPECT_EQ(fs.Files().size(), 1u);
}

}  // namespace
}  // namespace kalo
