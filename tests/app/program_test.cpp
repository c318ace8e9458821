// The program as a user starts it: its arguments, and its output on a
// terminal (the drawn screen) and elsewhere (plain lines only).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

namespace stdfs = std::filesystem;

struct Result {
  int exitCode;
  std::string out;
};

// Runs a shell command in `folder`, its standard output to a file.
Result RunShell(const stdfs::path& folder, const std::string& command) {
  stdfs::path out = folder / "program-output.txt";
  std::string line = "cd '" + folder.string() + "' && " + command + " > '" + out.string() + "' 2>&1";
  int status = std::system(line.c_str());
  std::ifstream in(out, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  stdfs::remove(out);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, s.str()};
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = stdfs::temp_directory_path() /
              ("kaloscope-program-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    stdfs::remove_all(folder_);
    stdfs::create_directories(folder_);
    std::ofstream(folder_ / "KALOSCOP.CFG", std::ios::binary) << "BBSNAME=X\r\n";
  }
  void TearDown() override { stdfs::remove_all(folder_); }
  std::string Program() const { return std::string("'") + KALOSCOPE_BINARY + "'"; }
  // The folder as the program finds itself in it.
  stdfs::path Here() const { return stdfs::canonical(folder_); }
  stdfs::path folder_;
};

TEST_F(ProgramTest, TakesItsOptionsOnly) {
  struct Case {
    std::string arguments;
    int exitCode;
    std::string says;
  };
  for (const Case& c : {
           Case{"--help", 0, "Usage: kaloscope [--check] [--quiet]"},
           Case{"--help", 0, "  --quiet     print only warnings and errors"},
           Case{"--help", 0, "With --check: 0 a run would go well, 1 a run would stop, 2 warnings only."},
           Case{"--version", 0, "Kaloscope " KALOSCOPE_VERSION "\n"},
           Case{"KALOSCOP.CFG", 2, "kaloscope: KALOSCOP.CFG is not an option (see kaloscope --help)"},
           Case{"--check --verbose", 2, "--verbose is not an option"},
           Case{"--help", 0, "       kaloscope --rebuild-history | --help | --version\n"},
           Case{"--help", 0, "  --rebuild-history\n              count the finished months' callers logs"},
           Case{"--rebuild-history --quiet", 2, "kaloscope: --rebuild-history stands alone"},
           Case{"--help extra", 2, "kaloscope: --help stands alone"},
           Case{"--help --quiet", 2, "kaloscope: --help stands alone"},
       }) {
    Result r = RunShell(folder_, Program() + " " + c.arguments);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.arguments << ": " << r.out;
  }
  Result r = RunShell(folder_, "KALOSCOPE_TODAY=1993-06-15 " + Program());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.out.find("KALOSCOPE_TODAY"), std::string::npos) << r.out;
  EXPECT_FALSE(stdfs::exists(folder_ / "KALOSCOP.DAT"));  // nothing ran
}

TEST_F(ProgramTest, OnATerminalTheScreenIsDrawnAndElsewhereNot) {
  // Without CALLERS_LOG the run stops with the banner on the screen.
  Result plain = RunShell(folder_, "KALOSCOPE_TODAY=06-15-1993 " + Program());
  EXPECT_EQ(plain.exitCode, 1);
  EXPECT_EQ(plain.out.find('\x1b'), std::string::npos);
  EXPECT_NE(plain.out.find("[ Kaloscope Ver. 4.0 ]\n"), std::string::npos) << plain.out;
  // The last line says when it stopped and why, the file as the host
  // names it.
  EXPECT_NE(plain.out.find("kaloscope 1993-06-15 00:00:00 stopped: " + (Here() / "KALOSCOP.CFG").string() +
                           ": CALLERS_LOG is not set;"),
            std::string::npos)
      << plain.out;
  EXPECT_EQ(plain.out.find("Kaloscope stopped"), std::string::npos) << "the message comes once";

  if (std::system("command -v script > /dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  // script(1) gives the program a terminal of its own.
  Result term = RunShell(folder_, "KALOSCOPE_TODAY=06-15-1993 script -qec " + Program() + " /dev/null");
  EXPECT_EQ(term.exitCode, 1);
  EXPECT_NE(term.out.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(term.out.find("\x1b[0;97;41m\u2554\u2550\u2550"), std::string::npos);  // the banner, drawn
  // (The long path wraps in the text area.)
  EXPECT_NE(term.out.find("Kaloscope stopped: " + Here().string().substr(0, 40)), std::string::npos);
  EXPECT_NE(term.out.find("\x1b[?25h"), std::string::npos);  // the cursor is shown again
}

// The folder's files, names and bytes, below it.
std::map<std::string, std::string> Files(const stdfs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : stdfs::recursive_directory_iterator(folder)) {
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    if (e.is_regular_file()) s << in.rdbuf();
    files[stdfs::relative(e.path(), folder).string()] = s.str();
  }
  return files;
}

// The demo board as a new sysop tries it: the check finds nothing and
// changes nothing, a plain run's last line says what it did, a quiet run
// says nothing.
TEST_F(ProgramTest, OnTheDemoBoard) {
  for (const char* copy : {"plain", "quiet"}) stdfs::copy(KALOSCOPE_DEMO, folder_ / copy, stdfs::copy_options::recursive);
  const stdfs::path plain = folder_ / "plain";
  const std::map<std::string, std::string> before = Files(plain);
  Result check = RunShell(plain, Program() + " --check");
  EXPECT_EQ(check.exitCode, 0) << check.out;
  const stdfs::path here = stdfs::canonical(plain);
  EXPECT_EQ(check.out, "kaloscope --check: all is well: a run reads " + (here / "CALLERS.LOG").string() +
                           " and writes the bulletins to " + (here / "DISPLAY").string() + "\n");
  EXPECT_EQ(Files(plain), before);

  Result run = RunShell(plain, "KALOSCOPE_TODAY=06-30-1993 " + Program());
  EXPECT_EQ(run.exitCode, 0) << run.out;
  const std::string last = "kaloscope 1993-06-30 00:00:00 done: 12 calls counted, 12 in the month so far, 12 bulletins written\n";
  ASSERT_GE(run.out.size(), last.size());
  EXPECT_EQ(run.out.substr(run.out.size() - last.size()), last) << run.out;
  EXPECT_NE(run.out.find("\nUpdating the Mono Bulletin " + (here / "DISPLAY" / "TIME.BBS").string() + "\n"),
            std::string::npos)
      << run.out;

  Result quiet = RunShell(folder_ / "quiet", "KALOSCOPE_TODAY=06-30-1993 " + Program() + " --quiet");
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(Files(folder_ / "quiet")["DISPLAY/STATS.BBS"], Files(plain)["DISPLAY/STATS.BBS"]);
}

// Quiet, a run that went well says only what the sysop should look at; a
// run that stopped says why.
TEST_F(ProgramTest, QuietSaysOnlyWarningsAndErrors) {
  std::ofstream(folder_ / "KALOSCOP.CFG", std::ios::binary) << "CALLERS_LOG=NEW.LOG\r\n";
  Result warned = RunShell(folder_, "KALOSCOPE_TODAY=06-15-1993 " + Program() + " --quiet");
  EXPECT_EQ(warned.exitCode, 0);
  EXPECT_EQ(warned.out, "kaloscope: warning: " + (Here() / "NEW.LOG").string() +
                            " did not exist and was created empty; check CALLERS_LOG in KALOSCOP.CFG\n");
  std::ofstream(folder_ / "KALOSCOP.CFG", std::ios::binary) << "CALLERS_LOG=NEW.LOG\r\nMBULL_1001=X\r\n";
  Result stopped = RunShell(folder_, "KALOSCOPE_TODAY=06-15-1993 " + Program() + " --quiet");
  EXPECT_EQ(stopped.exitCode, 1);
  EXPECT_EQ(stopped.out, "kaloscope 1993-06-15 00:00:00 stopped: " + (Here() / "KALOSCOP.CFG").string() +
                             ": line 2: MBULL_1001 names bulletin 1001, but bulletins are numbered 0 to 1000; give a "
                             "number from 1 to 1000\n");
}

// A folder without KALOSCOP.CFG is left as it was, and a drive that no
// setting maps is named by the check.
TEST_F(ProgramTest, NoBoardNoFilesAndAnUnmappedDriveNamed) {
  stdfs::remove(folder_ / "KALOSCOP.CFG");
  Result none = RunShell(folder_, Program());
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.out.find("KALOSCOP.CFG: the configuration file is missing"), std::string::npos) << none.out;
  EXPECT_TRUE(stdfs::is_empty(folder_));

  std::ofstream(folder_ / "KALOSCOP.CFG", std::ios::binary) << "CALLERS_LOG = C:\\SF\\CALLERS.LOG\r\n";
  Result check = RunShell(folder_, "env -u KALOSCOPE_DRIVE_C " + Program() + " --check");
  EXPECT_EQ(check.exitCode, 1);
  EXPECT_NE(check.out.find(":1: error: C:\\SF\\CALLERS.LOG: drive C: is not mapped to a host folder (set "
                           "KALOSCOPE_DRIVE_C); check CALLERS_LOG\n"),
            std::string::npos)
      << check.out;
}

}  // namespace
