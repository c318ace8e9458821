// DOS paths on the host's disk: names found whatever their case, drives
// mapped by settings, the root, and failures that name the file and why.

#include <gtest/gtest.h>
#include <sys/stat.h>  // mkfifo
#include <unistd.h>  // getpid

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "host_folder.h"
#include "platform/host_file_system.h"
#include "platform/line_reader.h"
#include "platform/text_file.h"

namespace kalo {
namespace {

namespace stdfs = std::filesystem;

class HostFileSystemTest : public testing::HostFolderTest {
 protected:
  HostFileSystemTest() : HostFolderTest("host-" + std::to_string(::getpid())) {}
  void SetUp() override {
    HostFolderTest::SetUp();
    stdfs::create_directories(root_ / "Bbs" / "Display");
    stdfs::create_directories(root_ / "drive_c" / "SF");
  }
};

TEST_F(HostFileSystemTest, FindsEachExistingPartWhateverItsCase) {
  Put("Bbs/Callers.Log", "CALLER # 1\r\n");
  HostFileSystem fs = Fs();
  EXPECT_TRUE(fs.Exists("BBS\\CALLERS.LOG"));
  EXPECT_TRUE(fs.Exists("bbs/callers.log"));
  EXPECT_EQ(ReadAllLines(fs, "BBS\\CALLERS.LOG"), std::vector<std::string>{"CALLER # 1"});
  // A new file keeps its name as given, in the folder found.
  AppendLine(fs, "BBS\\DISPLAY\\STATS.BBS", "x");
  EXPECT_TRUE(stdfs::exists(root_ / "Bbs" / "Display" / "STATS.BBS"));
#ifndef _WIN32  // Windows finds names whatever their case itself
  EXPECT_EQ(fs.Resolve("BBS\\DISPLAY\\STATS.BBS"), (root_ / "Bbs" / "Display" / "STATS.BBS").string());
#endif
  // Writing to an existing file in another case changes that file.
  AppendLine(fs, "bbs\\CALLERS.LOG", "JOHN DOE called");
  EXPECT_EQ(Get("Bbs/Callers.Log"), "CALLER # 1\r\nJOHN DOE called\r\n");
#ifndef _WIN32
  EXPECT_FALSE(stdfs::exists(root_ / "Bbs" / "CALLERS.LOG"));
#endif
}

TEST_F(HostFileSystemTest, TheNamesInAFolder) {
  Put("Bbs/Jan93.LOG", "x");
  Put("Bbs/Callers.Log", "y");
  HostFileSystem fs = Fs();
  auto names = fs.FolderNames("BBS\\");
  ASSERT_TRUE(names);
  std::sort(names->begin(), names->end());
  EXPECT_EQ(*names, (std::vector<std::string>{"Callers.Log", "Display", "Jan93.LOG"}));
  names = fs.FolderNames("");
  ASSERT_TRUE(names);
  EXPECT_NE(std::find(names->begin(), names->end(), "drive_c"), names->end());
  EXPECT_FALSE(fs.FolderNames("NOWHERE\\"));
}

TEST_F(HostFileSystemTest, DriveLettersAreTheFoldersTheSettingsName) {
  env_["KALOSCOPE_DRIVE_C"] = (root_ / "drive_c").string();
  Put("drive_c/SF/CALLERS.LOG", "x\r\n");
  HostFileSystem fs = Fs();
  EXPECT_TRUE(fs.Exists("C:\\SF\\CALLERS.LOG"));
  EXPECT_TRUE(fs.Exists("c:\\sf\\callers.log"));
#ifndef _WIN32  // on Windows a drive without the setting is the real one
  try {
    fs.OpenRead("D:\\SF\\CALLERS.LOG");
    FAIL() << "an unmapped drive must stop the run";
  } catch (const RunError& e) {
    std::string message = e.what();
    EXPECT_NE(message.find("D:\\SF\\CALLERS.LOG"), std::string::npos) << message;
    EXPECT_NE(message.find("KALOSCOPE_DRIVE_D"), std::string::npos) << message;
  }
  EXPECT_THROW(fs.OpenWrite("E:\\X.BBS", WriteMode::Truncate), RunError);
#endif
}

TEST_F(HostFileSystemTest, ABackslashFirstStartsAtTheRoot) {
  Put("Bbs/Callers.Log", "x\r\n");
  // The folder without its drive (on Windows: the temporary folder's,
  // which is also the current directory's).
  std::string dosPath = (root_.root_directory() / root_.relative_path()).string();
  for (char& ch : dosPath) {
    if (ch == '/') ch = '\\';
  }
  dosPath += "\\BBS\\CALLERS.LOG";
  ASSERT_EQ(dosPath[0], '\\');
  HostFileSystem fs(stdfs::temp_directory_path().string(), nullptr);
#ifndef _WIN32
  EXPECT_EQ(fs.Resolve(dosPath), (root_ / "Bbs" / "Callers.Log").string());
#endif
  EXPECT_TRUE(fs.Exists(dosPath));
}

TEST_F(HostFileSystemTest, FailuresNameTheFileAndTheReason) {
  HostFileSystem fs = Fs();
  try {
    fs.OpenRead("KALOSCOP.CFG");
    FAIL();
  } catch (const RunError& e) {
    EXPECT_STREQ(e.what(), "KALOSCOP.CFG: cannot be opened for reading (No such file or directory)");
  }
  try {
    fs.OpenWrite("NOWHERE\\STATS.BBS", WriteMode::Truncate);
    FAIL();
  } catch (const RunError& e) {
    EXPECT_STREQ(e.what(), "NOWHERE\\STATS.BBS: cannot be created (No such file or directory)");
  }
}

#ifndef _WIN32
// A pipe, a folder or a device where a file is expected is refused at
// once, never waited on (a pipe with nobody at its other end would hold
// the run for good), and is left as it is.
TEST_F(HostFileSystemTest, WhatIsNotAPlainFileIsRefusedWithoutWaiting) {
  ASSERT_EQ(::mkfifo((root_ / "Bbs" / "PIPE").c_str(), 0666), 0);
  stdfs::create_directories(root_ / "Bbs" / "FOLDER");
  HostFileSystem fs = Fs();
  std::vector<std::string> paths = {"BBS\\PIPE", "BBS\\FOLDER"};
  if (stdfs::exists("/dev/full")) paths.push_back("\\DEV\\FULL");
  for (const std::string& path : paths) {
    const std::function<void()> opens[] = {
        [&] { fs.OpenRead(path); },
        [&] { fs.OpenWrite(path, WriteMode::Truncate); },
        [&] { fs.OpenWrite(path, WriteMode::Append); },
        [&] { fs.OpenRandom(path); },
        [&] { fs.TryLock(path); },
    };
    for (const auto& open : opens) {
      try {
        open();
        ADD_FAILURE() << path << " was opened";
      } catch (const RunError& e) {
        EXPECT_EQ(e.Path(), path);
        EXPECT_NE(e.Reason().find("not a plain file"), std::string::npos) << e.what();
      }
    }
  }
  Put("Bbs/NEW.BBS", "new");
  EXPECT_FALSE(fs.Replace("BBS\\NEW.BBS", "BBS\\FOLDER"));
  EXPECT_TRUE(stdfs::is_directory(root_ / "Bbs" / "FOLDER"));
  EXPECT_EQ(fs.Kind("BBS\\PIPE"), EntryKind::Other);
  EXPECT_EQ(fs.Kind("BBS\\FOLDER"), EntryKind::Folder);
  EXPECT_EQ(fs.Kind("BBS\\NEW.BBS"), EntryKind::File);
  EXPECT_EQ(fs.Kind("BBS\\NONE"), EntryKind::Missing);
}

// Two spellings of one file have one identity, also through a link, and
// a link has its own kind.
TEST_F(HostFileSystemTest, IdentityFollowsLinksAndSpellings) {
  Put("Bbs/Callers.Log", "x");
  stdfs::create_directory_symlink(root_ / "Bbs", root_ / "drive_c" / "BOARD");
  stdfs::create_symlink(root_ / "Bbs" / "Callers.Log", root_ / "Bbs" / "LINK.LOG");
  HostFileSystem fs = Fs();
  const std::string id = fs.Identity("BBS\\CALLERS.LOG");
  EXPECT_EQ(fs.Identity("bbs\\..\\Bbs\\callers.log"), id);
  EXPECT_EQ(fs.Identity("DRIVE_C\\BOARD\\CALLERS.LOG"), id);
  EXPECT_EQ(fs.Identity("BBS\\LINK.LOG"), id);
  EXPECT_EQ(fs.Kind("BBS\\LINK.LOG"), EntryKind::Link);
  // A missing file: its folder's identity and its name.
  EXPECT_EQ(fs.Identity("DRIVE_C\\BOARD\\NEW.LOG"), fs.Identity("BBS\\NEW.LOG"));
  EXPECT_NE(fs.Identity("\\ETC\\NEW.LOG"), fs.Identity("BBS\\NEW.LOG"));
  std::vector<std::string> names = fs.FolderNames("BBS\\").value_or(std::vector<std::string>{});
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Callers.Log", "Display", "LINK.LOG"}));
}
#endif

TEST_F(HostFileSystemTest, RenameRefusesATakenNameAndReplaceDoesNot) {
  Put("Bbs/A.LOG", "a");
  Put("Bbs/b.log", "b");
  HostFileSystem fs = Fs();
  EXPECT_FALSE(fs.Rename("BBS\\A.LOG", "BBS\\B.LOG"));
  EXPECT_EQ(Get("Bbs/A.LOG"), "a");
  EXPECT_EQ(Get("Bbs/b.log"), "b");
  EXPECT_FALSE(fs.Rename("BBS\\MISSING.LOG", "BBS\\C.LOG"));
  EXPECT_TRUE(fs.Replace("BBS\\A.LOG", "BBS\\B.LOG"));
  EXPECT_EQ(Get("Bbs/b.log"), "a");
  EXPECT_FALSE(stdfs::exists(root_ / "Bbs" / "A.LOG"));
  EXPECT_TRUE(fs.Remove("bbs\\B.LOG"));
  EXPECT_FALSE(fs.Remove("bbs\\B.LOG"));
}

TEST_F(HostFileSystemTest, TheCallersLogCanBeReadWhileTheBbsWritesIt) {
  Put("CALLERS.LOG", "CALLER # 1\r\n");
  HostFileSystem fs = Fs();
  LineReader log(fs.OpenRead("CALLERS.LOG"));
  std::ofstream bbs(root_ / "CALLERS.LOG", std::ios::binary | std::ios::app);
  std::string line;
  ASSERT_TRUE(log.ReadLine(line));
  EXPECT_EQ(line, "CALLER # 1");
  bbs << "JOHN DOE called\r\n" << std::flush;
  ASSERT_TRUE(log.ReadLine(line));
  EXPECT_EQ(line, "JOHN DOE called");
}

// What the sysop set on a file stays when the run replaces it: a symbolic
// link stays a link (the file it names is replaced), and the permissions
// stay.
TEST_F(HostFileSystemTest, ReplacingKeepsALinkAndThePermissions) {
#ifdef _WIN32
  GTEST_SKIP() << "symbolic links and permission bits are the POSIX host's (see windows_file_system_test.cpp)";
#endif
  stdfs::create_directories(root_ / "elsewhere");
  Put("elsewhere/STATS.BBS", "old");
  stdfs::create_symlink(root_ / "elsewhere" / "STATS.BBS", root_ / "Bbs" / "Display" / "STATS.BBS");
  stdfs::permissions(root_ / "elsewhere" / "STATS.BBS", stdfs::perms::owner_read | stdfs::perms::owner_write |
                                                             stdfs::perms::group_read);
  HostFileSystem fs = Fs();
  ReplaceFileWhole(fs, "BBS\\DISPLAY\\STATS.BBS", "new");
  EXPECT_TRUE(stdfs::is_symlink(root_ / "Bbs" / "Display" / "STATS.BBS"));
  EXPECT_EQ(Get("elsewhere/STATS.BBS"), "new");
  EXPECT_EQ(stdfs::status(root_ / "elsewhere" / "STATS.BBS").permissions() & stdfs::perms::all,
            stdfs::perms::owner_read | stdfs::perms::owner_write | stdfs::perms::group_read);
}

// A read-only file is told apart; sizes and folders.
TEST_F(HostFileSystemTest, ReadOnlyFilesSizesAndFolders) {
  HostFileSystem fs = Fs();
  Put("Bbs/KALOSCOP.DAT", "state");
  EXPECT_TRUE(fs.Writable("BBS\\KALOSCOP.DAT"));
  EXPECT_TRUE(fs.Writable("BBS\\MISSING.DAT"));
  stdfs::permissions(root_ / "Bbs" / "KALOSCOP.DAT", stdfs::perms::owner_read | stdfs::perms::group_read);
  EXPECT_FALSE(fs.Writable("BBS\\KALOSCOP.DAT"));
  EXPECT_EQ(fs.FileSize("BBS\\KALOSCOP.DAT"), 5u);
  EXPECT_FALSE(fs.FileSize("BBS\\MISSING.DAT"));
  EXPECT_TRUE(fs.FolderExists("BBS\\MISSING.DAT"));
  EXPECT_FALSE(fs.FolderExists("NOWHERE\\CALLERS.LOG"));
  EXPECT_TRUE(fs.IsFolder("BBS\\DISPLAY"));
  EXPECT_FALSE(fs.IsFolder("BBS\\KALOSCOP.DAT"));
  EXPECT_FALSE(fs.IsFolder("BBS\\MISSING"));
  EXPECT_TRUE(fs.FolderWritable("BBS\\DISPLAY\\STATS.BBS"));
  EXPECT_FALSE(fs.FolderWritable("NOWHERE\\STATS.BBS"));
  // (Windows deletes no read-only file, also not when the test cleans up.)
  stdfs::permissions(root_ / "Bbs" / "KALOSCOP.DAT", stdfs::perms::owner_read | stdfs::perms::owner_write);
}

// Messages name a file as the host does: its separators, the case of the
// parts that exist, the rest as given; a path on a drive no setting maps
// as it is.
TEST_F(HostFileSystemTest, HostPathsForMessages) {
  HostFileSystem fs = Fs();
  const std::string host = fs.HostPath("bbs\\display\\NEW\\STATS.BBS");
  const std::string tail = (stdfs::path("Bbs") / "Display" / "NEW" / "STATS.BBS").string();
  ASSERT_GT(host.size(), tail.size());
  EXPECT_EQ(host.substr(host.size() - tail.size()), tail);
  EXPECT_TRUE(stdfs::path(host).is_absolute()) << host;
#ifndef _WIN32  // on Windows a drive without the setting is the real one
  EXPECT_EQ(fs.HostPath("D:\\SF\\CALLERS.LOG"), "D:\\SF\\CALLERS.LOG");
#endif
}

// A lock is held against every other holder, also in the same process,
// until it is let go.
TEST_F(HostFileSystemTest, OneLockHolderAtATime) {
  HostFileSystem fs = Fs();
  auto first = fs.TryLock("BBS\\KALOSCOP.LCK");
  ASSERT_TRUE(first);
  EXPECT_FALSE(fs.TryLock("bbs\\kaloscop.lck"));
  first.reset();
  EXPECT_TRUE(fs.TryLock("BBS\\KALOSCOP.LCK"));
}

}  // namespace
}  // namespace kalo
