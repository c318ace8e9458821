// End-to-end cases: each folder below tests/fixtures/e2e is a small BBS
// folder run through the real program.
//
//   in/        copied to a fresh temporary folder, the run's current folder
//   out/       every file here must exist afterwards with exactly these bytes
//              (paths relative to the run folder)
//   case.env   KEY=VALUE lines: TODAY (MM-DD-YYYY), SEED, EXIT (expected
//              exit code, default 0), RUNS (how many runs, default 1),
//              ABSENT (a file that must not exist afterwards; may repeat),
//              DRIVE_X (a folder below the run folder that stands for X:),
//              STDERR (a text the error output must hold; may repeat), and
//              checks of the last screen (KALOSCOPE_SCREEN, kept as
//              screen.dmp in the run folder), each may repeat:
//                SCREEN_TEXT=row,column,text   the text starts there
//                SCREEN_CHAR=row,column,code   the cell holds that character
//                SCREEN_ATTR=rows,columns,attr every cell has that attribute;
//                                              rows and columns are n or n-m
//
// The standard output of every run is a file, so it must hold no escape
// sequence. Each case runs twice: as it is, and with every run reading the
// whole callers log (KALOSCOPE_READ_WHOLE_LOG=1), with the same results.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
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

// "7" or "2-79" as a first and a last number.
std::pair<int, int> Range(const std::string& text) {
  auto dash = text.find('-');
  if (dash == std::string::npos) return {std::stoi(text), std::stoi(text)};
  return {std::stoi(text.substr(0, dash)), std::stoi(text.substr(dash + 1))};
}

// The comma-separated fields of a check; the last one takes the rest.
std::vector<std::string> Fields(const std::string& text, size_t count) {
  std::vector<std::string> out;
  size_t at = 0;
  while (out.size() + 1 < count) {
    size_t comma = text.find(',', at);
    if (comma == std::string::npos) break;
    out.push_back(text.substr(at, comma - at));
    at = comma + 1;
  }
  out.push_back(text.substr(at));
  return out;
}

// A screen dump: 25 rows of 80 characters, then 25 rows of 160 hex digits.
struct ScreenDump {
  std::vector<std::string> lines;
  bool Valid() const { return lines.size() >= 50 && lines[0].size() == 80 && lines[25].size() == 160; }
  unsigned char Char(int row, int column) const {
    return static_cast<unsigned char>(lines[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)]);
  }
  int Attr(int row, int column) const {
    return std::stoi(lines[static_cast<size_t>(24 + row)].substr(static_cast<size_t>(2 * (column - 1)), 2),
                     nullptr, 16);
  }
};

ScreenDump ReadScreenDump(const std::string& bytes) {
  ScreenDump dump;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) break;
    dump.lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return dump;
}

void CheckScreen(const std::multimap<std::string, std::string>& env, const fs::path& dumpPath) {
  bool any = false;
  for (const auto& [k, v] : env) any = any || k.rfind("SCREEN_", 0) == 0;
  if (!any) return;
  ScreenDump dump = ReadScreenDump(ReadBytes(dumpPath));
  ASSERT_TRUE(dump.Valid()) << "no screen dump at " << dumpPath;
  for (const auto& [k, v] : env) {
    if (k == "SCREEN_TEXT") {
      auto f = Fields(v, 3);
      ASSERT_EQ(f.size(), 3u) << v;
      int row = std::stoi(f[0]), column = std::stoi(f[1]);
      std::string shown = dump.lines[static_cast<size_t>(row - 1)].substr(static_cast<size_t>(column - 1), f[2].size());
      EXPECT_EQ(shown, f[2]) << "row " << row << " column " << column;
    } else if (k == "SCREEN_CHAR") {
      auto f = Fields(v, 3);
      ASSERT_EQ(f.size(), 3u) << v;
      EXPECT_EQ(dump.Char(std::stoi(f[0]), std::stoi(f[1])), std::stoi(f[2])) << v;
    } else if (k == "SCREEN_ATTR") {
      auto f = Fields(v, 3);
      ASSERT_EQ(f.size(), 3u) << v;
      auto [r1, r2] = Range(f[0]);
      auto [c1, c2] = Range(f[1]);
      int attr = std::stoi(f[2]);
      int wrong = 0;
      for (int r = r1; r <= r2; ++r) {
        for (int c = c1; c <= c2; ++c) {
          if (dump.Attr(r, c) != attr && wrong++ < 3) {
            ADD_FAILURE() << "row " << r << " column " << c << " has attribute " << dump.Attr(r, c)
                          << ", not " << attr << " (" << v << ")";
          }
        }
      }
    }
  }
}

class EndToEnd : public ::testing::TestWithParam<std::tuple<std::string, bool>> {};

TEST_P(EndToEnd, OutputFilesMatch) {
  const auto& [caseName, readWholeLog] = GetParam();
  fs::path caseDir = fs::path(KALOSCOPE_FIXTURES) / "e2e" / caseName;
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

  fs::path work = fs::temp_directory_path() / ("kaloscope-e2e-" + caseName + (readWholeLog ? "-whole-" : "-") +
                                               std::to_string(::getpid()));
  fs::remove_all(work);
  fs::create_directories(work);
  if (fs::exists(caseDir / "in")) fs::copy(caseDir / "in", work, fs::copy_options::recursive);

  std::string command = "cd '" + work.string() + "' && env KALOSCOPE_TODAY=" +
                        get("TODAY", "06-15-1993") + " KALOSCOPE_SEED=" + get("SEED", "1") +
                        " KALOSCOPE_SCREEN='" + (work / "screen.dmp").string() + "'";
  if (readWholeLog) command += " KALOSCOPE_READ_WHOLE_LOG=1";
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

  std::string errors = ReadBytes(work / "stderr.txt");
  for (auto [it, end] = env.equal_range("STDERR"); it != end; ++it) {
    EXPECT_NE(errors.find(it->second), std::string::npos)
        << "the error output lacks \"" << it->second << "\": " << errors;
  }
  EXPECT_EQ(ReadBytes(work / "stdout.txt").find('\x1b'), std::string::npos)
      << "escape sequence on a standard output that is no terminal";
  CheckScreen(env, work / "screen.dmp");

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

INSTANTIATE_TEST_SUITE_P(Fixtures, EndToEnd, ::testing::Combine(::testing::ValuesIn(CaseNames()), ::testing::Bool()),
                         [](const auto& info) {
                           return std::get<0>(info.param) + (std::get<1>(info.param) ? "_ReadWholeLog" : "");
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(EndToEnd);

}  // namespace
