// The program as a user starts it: its arguments, and its output on a
// terminal (the drawn screen) and elsewhere (plain lines only).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
  stdfs::path folder_;
};

TEST_F(ProgramTest, TakesNoArgumentsBesidesHelpAndVersion) {
  struct Case {
    std::string arguments;
    int exitCode;
    std::string says;
  };
  for (const Case& c : {
           Case{"--help", 0, "Usage: kaloscope"},
           Case{"--version", 0, "Kaloscope " KALOSCOPE_VERSION "\n"},
           Case{"KALOSCOP.CFG", 2, "takes no arguments"},
           Case{"--help extra", 2, "takes no arguments"},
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
  EXPECT_NE(plain.out.find("kaloscope: KALOSCOP.CFG: CALLERS_LOG is not set\n"), std::string::npos)
      << plain.out;
  EXPECT_EQ(plain.out.find("Kaloscope stopped"), std::string::npos) << "the message comes once";

  if (std::system("command -v script > /dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  // script(1) gives the program a terminal of its own.
  Result term = RunShell(folder_, "KALOSCOPE_TODAY=06-15-1993 script -qec " + Program() + " /dev/null");
  EXPECT_EQ(term.exitCode, 1);
  EXPECT_NE(term.out.find("\x1b[2J"), std::string::npos);
  EXPECT_NE(term.out.find("\x1b[0;97;41m\u2554\u2550\u2550"), std::string::npos);  // the banner, drawn
  EXPECT_NE(term.out.find("Kaloscope stopped: KALOSCOP.CFG: CALLERS_LOG is not set"), std::string::npos);
  EXPECT_NE(term.out.find("\x1b[?25h"), std::string::npos);  // the cursor is shown again
}

}  // namespace
