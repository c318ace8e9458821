// The file system on Windows: files that the BBS keeps open while a run
// reads, appends to and replaces them, real drives and network shares,
// code page 437 names, attributes, and the run's lock.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "host_folder.h"
#include "platform/host_file_system.h"
#include "platform/line_reader.h"
#include "platform/text_file.h"
#include "platform/windows_text.h"

namespace kalo {
namespace {

namespace stdfs = std::filesystem;

// Another program's handle on a file (the BBS), with the sharing it allows.
class Holder {
 public:
  Holder(const stdfs::path& path, DWORD access, DWORD share)
      : h_(::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~Holder() { Close(); }
  bool Open() const { return h_ != INVALID_HANDLE_VALUE; }
  void Append(const std::string& bytes) {
    ::SetFilePointer(h_, 0, nullptr, FILE_END);
    DWORD put = 0;
    ::WriteFile(h_, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  }
  std::string ReadFromStart() {
    ::SetFilePointer(h_, 0, nullptr, FILE_BEGIN);
    char buffer[256];
    DWORD got = 0;
    ::ReadFile(h_, buffer, sizeof buffer, &got, nullptr);
    return std::string(buffer, got);
  }
  void Close() {
    if (h_ != INVALID_HANDLE_VALUE) ::CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

class WindowsFileSystemTest : public testing::HostFolderTest {
 protected:
  WindowsFileSystemTest() : HostFolderTest("win-" + std::to_string(::GetCurrentProcessId())) {}
  void SetUp() override {
    HostFolderTest::SetUp();
    stdfs::create_directories(root_ / "DISPLAY");
  }
};

TEST_F(WindowsFileSystemTest, TheCallersLogIsReadAndAppendedToWhileTheBbsHoldsItOpen) {
  HostFileSystem fs = Fs();
  for (DWORD share : {DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}, DWORD{FILE_SHARE_READ}}) {
    SCOPED_TRACE(share);
    Put("CALLERS.LOG", "CALLER # 1\r\n");
    Holder bbs(root_ / "CALLERS.LOG", GENERIC_READ | GENERIC_WRITE, share);
    ASSERT_TRUE(bbs.Open());
    LineReader log(fs.OpenRead("CALLERS.LOG"));
    std::string line;
    ASSERT_TRUE(log.ReadLine(line));
    EXPECT_EQ(line, "CALLER # 1");
    bbs.Append("CALLER # 2\r\n");
    ASSERT_TRUE(log.ReadLine(line));
    EXPECT_EQ(line, "CALLER # 2");
    if (share & FILE_SHARE_WRITE) {
      // The run's lines go after the BBS's, as they are: no CR is added.
      auto out = fs.OpenWrite("CALLERS.LOG", WriteMode::Append);
      out->Write("run\n");
      bbs.Append("CALLER # 3\r\n");
      out->Write("more\n");
      out->Close();
      EXPECT_EQ(Get("CALLERS.LOG"), "CALLER # 1\r\nCALLER # 2\r\nrun\nCALLER # 3\r\nmore\n");
    } else {
      // A BBS that lets nobody else write stops an append with the reason.
      try {
        fs.OpenWrite("CALLERS.LOG", WriteMode::Append);
        ADD_FAILURE() << "appended to a file the BBS does not share for writing";
      } catch (const RunError& e) {
        EXPECT_STREQ(e.what(), "CALLERS.LOG: cannot be created (in use by another program)");
      }
    }
  }
}

// A bulletin that a caller is being shown (open, its deletion shared) is
// replaced at once; the caller's handle goes on reading the old bulletin.
TEST_F(WindowsFileSystemTest, ABulletinIsReplacedWhileTheBbsShowsIt) {
  Put("DISPLAY/STATS.BBS", "old");
  HostFileSystem fs = Fs();
  Holder caller(root_ / "DISPLAY" / "STATS.BBS", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
  ASSERT_TRUE(caller.Open());
  const auto start = std::chrono::steady_clock::now();
  ReplaceFileWhole(fs, "DISPLAY\\STATS.BBS", "new");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_EQ(Get("DISPLAY/STATS.BBS"), "new");
  EXPECT_EQ(caller.ReadFromStart(), "old");
  caller.Close();
  // Nothing is left beside it.
  int files = 0;
  for (const auto& e : stdfs::directory_iterator(root_ / "DISPLAY")) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

// A program that shares neither writing nor deleting holds the replacement
// up for a while: it is tried again, for about two seconds at most.
TEST_F(WindowsFileSystemTest, AReplacementWaitsBrieflyForAHolderThatSharesLess) {
  Put("DISPLAY/STATS.BBS", "old");
  HostFileSystem fs = Fs();
  {
    Holder bbs(root_ / "DISPLAY" / "STATS.BBS", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(bbs.Open());
    std::thread closer([&bbs] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      bbs.Close();
    });
    Put("DISPLAY/NEW.$$$", "new");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(fs.Replace("DISPLAY\\NEW.$$$", "DISPLAY\\STATS.BBS"));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    closer.join();
    EXPECT_EQ(Get("DISPLAY/STATS.BBS"), "new");
  }
  {
    Holder bbs(root_ / "DISPLAY" / "STATS.BBS", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(bbs.Open());
    Put("DISPLAY/NEW.$$$", "newer");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(fs.Replace("DISPLAY\\NEW.$$$", "DISPLAY\\STATS.BBS"));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1500));
    EXPECT_LT(waited, std::chrono::seconds(5));
    bbs.Close();
    EXPECT_EQ(Get("DISPLAY/STATS.BBS"), "new");
    EXPECT_EQ(Get("DISPLAY/NEW.$$$"), "newer");
    // A read-only bulletin is not replaced, and not waited for.
    ::SetFileAttributesW((root_ / "DISPLAY" / "STATS.BBS").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(fs.Writable("DISPLAY\\STATS.BBS"));
    const auto again = std::chrono::steady_clock::now();
    EXPECT_FALSE(fs.Replace("DISPLAY\\NEW.$$$", "DISPLAY\\STATS.BBS"));
    EXPECT_LT(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(500));
    ::SetFileAttributesW((root_ / "DISPLAY" / "STATS.BBS").c_str(), FILE_ATTRIBUTE_NORMAL);
  }
}

TEST_F(WindowsFileSystemTest, ReplacingKeepsTheAttributesAndRenamingRefusesATakenName) {
  Put("DISPLAY/STATS.BBS", "old");
  const stdfs::path stats = root_ / "DISPLAY" / "STATS.BBS";
  ASSERT_TRUE(::SetFileAttributesW(stats.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  if (!(::GetFileAttributesW(stats.c_str()) & FILE_ATTRIBUTE_HIDDEN)) {
    GTEST_SKIP() << "this file system keeps no hidden attribute";
  }
  HostFileSystem fs = Fs();
  ReplaceFileWhole(fs, "display\\stats.bbs", "new");
  EXPECT_EQ(Get("DISPLAY/STATS.BBS"), "new");
  EXPECT_TRUE(::GetFileAttributesW(stats.c_str()) & FILE_ATTRIBUTE_HIDDEN);

  Put("CALLERS.LOG", "log");
  Put("Jun93.LOG", "taken");
  EXPECT_FALSE(fs.Rename("CALLERS.LOG", "JUN93.LOG"));
  EXPECT_EQ(Get("Jun93.LOG"), "taken");
  EXPECT_TRUE(fs.Rename("CALLERS.LOG", "Jul93.LOG"));
  EXPECT_EQ(Get("Jul93.LOG"), "log");
  EXPECT_FALSE(fs.Exists("CALLERS.LOG"));
}

// Drive letters are the real drives unless a setting maps them; a path
// beginning with "\" starts at the current directory's drive.
TEST_F(WindowsFileSystemTest, DriveLettersAreTheRealDrivesUnlessASettingMapsThem) {
  Put("DISPLAY/STATS.BBS", "x");
  const std::string root = root_.string();  // "C:\users\...\kaloscope-win-..."
  ASSERT_EQ(root[1], ':');
  HostFileSystem fs = Fs();
  EXPECT_TRUE(fs.Exists(root + "\\DISPLAY\\STATS.BBS"));
  EXPECT_TRUE(fs.Exists(root.substr(2) + "\\display\\stats.bbs"));
  env_[std::string("KALOSCOPE_DRIVE_") + root[0]] = (root_ / "DISPLAY").string();
  HostFileSystem mapped = Fs();
  EXPECT_TRUE(mapped.Exists(root.substr(0, 2) + "\\STATS.BBS"));
  EXPECT_FALSE(mapped.Exists(root + "\\DISPLAY\\STATS.BBS"));

  // A drive that does not exist stops the run naming the path.
  char missing = 0;
  const DWORD drives = ::GetLogicalDrives();
  for (char d = 'Q'; d <= 'Y' && !missing; ++d) {
    if (!(drives & (1u << (d - 'A')))) missing = d;
  }
  ASSERT_NE(missing, 0);
  const std::string path = std::string(1, missing) + ":\\SF\\CALLERS.LOG";
  try {
    fs.OpenRead(path);
    ADD_FAILURE() << "read from a drive that does not exist";
  } catch (const RunError& e) {
    EXPECT_EQ(e.Path(), path);
    EXPECT_NE(e.Reason().find("cannot be opened for reading ("), std::string::npos) << e.what();
  }
  EXPECT_FALSE(fs.FolderExists(path));
}

TEST_F(WindowsFileSystemTest, DosPathsBecomeWindowsPaths) {
  auto env = [](const std::string& name) -> std::optional<std::string> {
    if (name == "KALOSCOPE_DRIVE_X") return std::string("D:\\boards\\x");
    return std::nullopt;
  };
  struct Case {
    std::string currentDir, dosPath, expected;
  };
  for (const Case& c : {
           Case{"C:\\BBS", "KALOSCOP.DAT", "C:\\BBS\\KALOSCOP.DAT"},
           Case{"C:\\BBS\\", ".\\DISPLAY\\STATS.BBS", "C:\\BBS\\DISPLAY\\STATS.BBS"},
           Case{"C:\\BBS", "DISPLAY/STATS.BBS", "C:\\BBS\\DISPLAY\\STATS.BBS"},
           Case{"C:\\BBS", "\\SF\\CALLERS.LOG", "C:\\SF\\CALLERS.LOG"},
           Case{"C:\\BBS", "e:\\SF\\CALLERS.LOG", "E:\\SF\\CALLERS.LOG"},
           Case{"C:\\BBS", "E:CALLERS.LOG", "E:\\CALLERS.LOG"},
           Case{"C:\\BBS", "X:\\SF\\CALLERS.LOG", "D:\\boards\\x\\SF\\CALLERS.LOG"},
           Case{"C:\\BBS", "\\\\SERVER\\BBS\\SF\\CALLERS.LOG", "\\\\SERVER\\BBS\\SF\\CALLERS.LOG"},
           Case{"C:\\BBS", "//server/bbs/CALLERS.LOG", "\\\\server\\bbs\\CALLERS.LOG"},
           Case{"\\\\server\\bbs\\node1", "\\SF\\CALLERS.LOG", "\\\\server\\bbs\\SF\\CALLERS.LOG"},
           Case{"\\\\server\\bbs\\node1", "CALLERS.LOG", "\\\\server\\bbs\\node1\\CALLERS.LOG"},
           Case{"C:\\BBS", "CAF\x90.LOG", "C:\\BBS\\CAF\xc3\x89.LOG"},  // code page 437 to UTF-8
       }) {
    EXPECT_EQ(HostFileSystem(c.currentDir, env).Resolve(c.dosPath), c.expected)
        << c.currentDir << " + " << c.dosPath;
  }
}

TEST_F(WindowsFileSystemTest, CodePage437NamesAreTheirUnicodeNames) {
  HostFileSystem fs = Fs();
  AppendLine(fs, "DISPLAY\\CAF\x90.BBS", "x");
  EXPECT_TRUE(stdfs::exists(root_ / "DISPLAY" / L"CAF\u00c9.BBS"));
  EXPECT_EQ(fs.FileSize("display\\caf\x90.bbs"), 3u);
}

// A network share, \\server\share\...: wine finds one in its prefix's
// dosdevices\unc folder; on Windows the administrative share of the
// temporary folder's drive stands in.
TEST_F(WindowsFileSystemTest, NetworkSharesAreReachedByTheirUncPaths) {
  std::string unc;
  stdfs::path local;
  if (std::optional<std::string> prefix = ProcessEnvironment("WINEPREFIX")) {
    const std::string share = "kaloscope-" + std::to_string(::GetCurrentProcessId());
    local = stdfs::path("Z:" + *prefix) / "dosdevices" / "unc" / "kalohost" / share;
    stdfs::create_directories(local / "SF");
    unc = "\\\\kalohost\\" + share;
  } else {
    const std::string root = root_.string();
    unc = "\\\\localhost\\" + root.substr(0, 1) + "$" + root.substr(2);
    local = root_;
    stdfs::create_directories(local / "SF");
    if (!stdfs::exists(stdfs::path(unc) / "SF")) GTEST_SKIP() << "no administrative share to reach " << root;
  }
  std::ofstream(local / "SF" / "CALLERS.LOG", std::ios::binary) << "CALLER # 1\r\n";
  HostFileSystem fs = Fs();
  EXPECT_TRUE(fs.Exists(unc + "\\SF\\CALLERS.LOG"));
  EXPECT_EQ(ReadAllLines(fs, unc + "\\SF\\CALLERS.LOG"), std::vector<std::string>{"CALLER # 1"});
  AppendLine(fs, unc + "\\SF\\CALLERS.LOG", "JOHN DOE called");
  ReplaceFileWhole(fs, unc + "\\SF\\STATS.BBS", "stats");
  EXPECT_TRUE(fs.FolderExists(unc + "\\SF\\STATS.BBS"));
  EXPECT_TRUE(fs.FolderExists(unc + "\\STATS.BBS"));
  auto lock = fs.TryLock(unc + "\\SF\\KALOSCOP.LCK");
  EXPECT_TRUE(lock);
  EXPECT_FALSE(fs.TryLock(unc + "\\SF\\KALOSCOP.LCK"));
  lock.reset();
  auto bytes = [](const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  EXPECT_EQ(bytes(local / "SF" / "CALLERS.LOG"), "CALLER # 1\r\nJOHN DOE called\r\n");
  EXPECT_EQ(bytes(local / "SF" / "STATS.BBS"), "stats");
  if (local != root_) stdfs::remove_all(local);
}

// The lock shuts out every other holder, also one in this process, and
// keeps nobody from the file itself.
TEST_F(WindowsFileSystemTest, TheLockShutsOutOtherHoldersUntilItsHandleCloses) {
  HostFileSystem fs = Fs();
  auto lock = fs.TryLock("KALOSCOP.LCK");
  ASSERT_TRUE(lock);
  EXPECT_FALSE(fs.TryLock("kaloscop.lck"));
  Holder other(root_ / "KALOSCOP.LCK", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  EXPECT_TRUE(other.Open());
  lock.reset();
  EXPECT_TRUE(fs.TryLock("KALOSCOP.LCK"));
}

}  // namespace
}  // namespace kalo
