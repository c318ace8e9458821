// Whole runs that stop on a bad configuration or state: exit code 1, a
// message naming the file, and the state file left as it was.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace kalo {
namespace {

using testing::Dos;
using testing::MemoryRun;

TEST(BadSetupRun, StopsWithTheFileNamed) {
  const std::string shortState = Dos({" 10, 10", " 930601, 905, 3", " 930602, 0"});
  const std::string goodState =
      Dos({" 10, 10", " 930601, 905, 3", " 930602, 0", std::string(" 0") + std::string(90, ',')});
  std::string badBulletin(46, '\0');
  badBulletin[0] = static_cast<char>(0xe9);  // bulletin 1001
  badBulletin[1] = 0x03;
  // 1001 door records: more than the door table holds.
  const std::string tooManyDoors(30 * 1001, 'D');
  struct Case {
    std::string name;
    bool config;
    std::string configLine;
    std::string state;
    std::string bulletinLog;
    std::string message;
    std::string doorLog = "";
  };
  const std::vector<Case> cases = {
      {"no configuration", false, "", "", "", "KALOSCOP.CFG"},
      {"bulletin 1001", true, "mbull_1001=Too far", "", "", "KALOSCOP.CFG: line 2"},
      {"short state", true, "", shortState, "", "KALOSCOP.DAT"},
      {"bulletin log", true, "", goodState, badBulletin, "KALOBULL.LOG"},
      // Also at the start of a month, when no state has loaded the doors yet.
      {"door log, no state", true, "", "", "", "KALODOOR.LOG", tooManyDoors},
      {"door log", true, "", goodState, "", "KALODOOR.LOG", tooManyDoors},
  };
  for (const Case& c : cases) {
    MemoryRun r;
    if (c.config) r.fs.SetFile("KALOSCOP.CFG", Dos({"CALLERS_LOG=CALLERS.LOG", c.configLine}));
    if (!c.state.empty()) r.fs.SetFile("KALOSCOP.DAT", c.state);
    if (!c.bulletinLog.empty()) r.fs.SetFile("KALOBULL.LOG", c.bulletinLog);
    if (!c.doorLog.empty()) r.fs.SetFile("KALODOOR.LOG", c.doorLog);
    EXPECT_EQ(r.Go().exitCode, 1) << c.name;
    EXPECT_NE(r.outcome.error.find(c.message), std::string::npos) << c.name << ": " << r.outcome.error;
    EXPECT_EQ(r.File("KALOSCOP.DAT"), c.state) << c.name;
    EXPECT_EQ(r.File("KALODOOR.LOG"), c.doorLog) << c.name;
  }
}

}  // namespace
}  // namespace kalo
