// End-to-end cases: each folder below tests/fixtures/e2e is a small BBS
// folder run through the real program.
//
//   in/        copied to a fresh temporary folder, the run's current folder
//   out/       every file here must exist afterwards with exactly these bytes
//              (paths relative to the run folder)
//   case.env   KEY=VALUE lines: TODAY (MM-DD-YYYY), SEED, EXIT (expected
//              exit code, default 0), RUNS (how many runs, default 1),
//              ABSENT (a file that must not exist afterwards; may repeat),
//              DRIVE_X (a folder below the run folder that stands for X:)

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  fs::path root = fs::path(KALOSCOPE_FIXTURES) / "e2e";
  if (!fs::exists(root)) return names;
  for (const auto& e : fs::directory_iterator(root)) {
    if (e.is_directory()) names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The first differing line of two texts, for a readable failure.
std::string FirstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream a(expected), b(actual);
  std::string la, lb;
  for (int n = 1;; ++n) {
    bool ga = static_cast<bool>(std::getline(a, la));
    bool gb = static_cast<bool>(std::getline(b, lb));
    if (!ga && !gb) return "same lines, different bytes";
    if (la != lb || ga != gb) {
      return "line " + std::to_string(n) + ":\n  expected [" + (ga ? la : "<none>") +
             "]\n  actual   [" + (gb ? lb : "<none>") + "]";
    }
  }
}

class EndToEnd : public ::testing::TestWithParam<std::string> {};

TEST_P(EndToEnd, OutputFilesMatch) {
  fs::path caseDir = fs::path(KALOSCOPE_FIXTURES) / "e2e" / GetParam();
  std::multimap<std::string, std::string> env;
  {
    std::ifstream in(caseDir / "case.env");
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      auto eq = line.find('=');
      if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
      env.emplace(line.substr(0, eq), line.substr(eq + 1));
    }
  }
  auto get = [&](const std::string& k, const std::string& d) {
    auto it = env.find(k);
    return it == env.end() ? d : it->second;
  };

  fs::path work = fs::temp_directory_path() /
                  ("kaloscope-e2e-" + GetParam() + "-" + std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  if (fs::exists(caseDir / "in")) fs::copy(caseDir / "in", work, fs::copy_options::recursive);

  std::string command = "cd '" + work.string() + "' && env KALOSCOPE_TODAY=" +
                        get("TODAY", "06-15-1993") + " KALOSCOPE_SEED=" + get("SEED", "1") +
                        " KALOSCOPE_SCREEN='" + (work / "screen.dmp").string() + "'";
  for (const auto& [k, v] : env) {
    if (k.rfind("DRIVE_", 0) == 0) {
      command += " KALOSCOPE_" + k + "='" + (work / v).string() + "'";
    }
  }
  command += " '" + std::string(KALOSCOPE_BINARY) + "' > '" + (work / "stdout.txt").string() +
             "' 2> '" + (work / "stderr.txt").string() + "'";
  int runs = std::stoi(get("RUNS", "1"));
  int status = 0;
  for (int i = 0; i < runs; ++i) status = std::system(command.c_str());
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  EXPECT_EQ(code, std::stoi(get("EXIT", "0"))) << ReadBytes(work / "stderr.txt");

  fs::path expectedRoot = caseDir / "out";
  int compared = 0;
  if (fs::exists(expectedRoot)) {
    for (const auto& e : fs::recursive_directory_iterator(expectedRoot)) {
      if (!e.is_regular_file()) continue;
      fs::path rel = fs::relative(e.path(), expectedRoot);
      ++compared;
      if (!fs::exists(work / rel)) {
        ADD_FAILURE() << rel << " was not written";
        continue;
      }
      std::string expected = ReadBytes(e.path());
      std::string actual = ReadBytes(work / rel);
      EXPECT_EQ(expected == actual, true) << rel << " differs, " << FirstDifference(expected, actual);
    }
  }
  for (auto [it, end] = env.equal_range("ABSENT"); it != end; ++it) {
    EXPECT_FALSE(fs::exists(work / it->second)) << it->second << " should not exist";
  }
  if (!::testing::Test::HasFailure()) fs::remove_all(work);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EndToEnd, ::testing::ValuesIn(CaseNames()),
                         [](const auto& info) { return info.param; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EndToEnd);

}  // namespace
