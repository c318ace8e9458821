// The run as a whole, in memory: the screen through the run (texts, rows,
// windows), the phase titles in order, and a run that stops on an error.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"

namespace kalo {
namespace {

using testing::Dos;
using testing::MemoryRun;

// What was on the screen whenever a message was shown.
struct Shown {
  std::string text;
  int openWindows;
  std::string row8;
  bool textAreaBlank;
};

struct ScreenWatcher : ConsoleListener {
  explicit ScreenWatcher(const Console& c) : console(c) {}
  void Message(std::string_view line) override {
    bool blank = true;
    for (int r = 10; r <= 22; ++r) blank = blank && console.RowText(r) == std::string(80, ' ');
    shown.push_back({std::string(line), console.OpenWindows(), console.RowText(8), blank});
  }
  const Console& console;
  std::vector<Shown> shown;
};

const std::vector<std::string> kTitles = {
    "Making the Statistics Bulletins", "Checking Time called Statistics",
    "Reviewing New Users Information", "Checking Door Usages Statistics",
    " Reviewing Main Bulletins Read ", " Reviewing Door Bulletins Read ",
    "Reviewing Downloaded Files List", "   Loading This Months Users   ",
    "Finding All Callers This Month ", "  Users With Most Logon Hours  ",
    "  Sorting Top File Uploaders   ", "  Sorting Top File Downloaders ",
    " Searching For Top Door Users  ",
};

TEST(RunSequence, ShowsTheStartUpTextsThenTheThirteenTitlesInOrder) {
  MemoryRun run;
  run.fs.SetFile("KALOSCOP.CFG", Dos({"CALLERS_LOG=CALLERS.LOG"}));
  ScreenWatcher watch(run.console);
  run.console.SetListener(&watch);
  ASSERT_EQ(run.Go().exitCode, 0) << run.outcome.error;

  // The start-up texts, in their windows (banner, thank-you, status).
  ASSERT_GE(watch.shown.size(), 6u);
  EXPECT_EQ(watch.shown[0].text, "[ Kaloscope Ver. 4.0 ]");
  EXPECT_EQ(watch.shown[0].openWindows, 1);
  EXPECT_EQ(watch.shown[3].openWindows, 2);  // the thank-you line
  EXPECT_EQ(watch.shown[4].text, "Complete Spitfire Callers Log Statistics Program");
  EXPECT_EQ(watch.shown[4].openWindows, 3);
  EXPECT_EQ(watch.shown[5].text, "Checking for presence of KALOSCOP.DAT");

  // Each title on row 8 at columns 24 to 54, in the progress window over
  // the banner, with the text area cleared before it. Other messages may
  // come between the titles.
  std::vector<std::string> titles;
  for (const Shown& s : watch.shown) {
    if (s.text.size() != 31 || s.row8.substr(23, 31) != s.text) continue;
    titles.push_back(s.text);
    EXPECT_EQ(s.openWindows, 2) << s.text;
    EXPECT_TRUE(s.textAreaBlank) << s.text;
    EXPECT_EQ(s.row8.substr(1, 1), "\xBA") << s.text;  // the progress window's frame
  }
  EXPECT_EQ(titles, kTitles);
}

TEST(RunSequence, ANormalEndClosesEveryWindowAndClearsTheTextArea) {
  MemoryRun run;
  run.fs.SetFile("KALOSCOP.CFG", Dos({"CALLERS_LOG=CALLERS.LOG"}));
  ASSERT_EQ(run.Go().exitCode, 0) << run.outcome.error;
  EXPECT_EQ(run.console.OpenWindows(), 0);
  for (int r = 1; r <= 22; ++r) EXPECT_EQ(run.console.RowText(r), std::string(80, ' ')) << r;
  EXPECT_EQ(run.console.At(1, 2).attr, 7);
  EXPECT_TRUE(run.Has("CALLERS.LOG"));  // created empty
  EXPECT_TRUE(run.Has("KALOUPLD.LST"));
}

TEST(RunSequence, WithoutCallersLogTheRunStopsAtTheScanWithTheBannerOpen) {
  MemoryRun run;
  run.fs.SetFile("KALOSCOP.CFG", Dos({"BBSNAME=The Demo Board", "STATS_BULL=STATS"}));
  RunOutcome out = run.Go();
  EXPECT_EQ(out.exitCode, 1);
  EXPECT_NE(out.error.find("CALLERS_LOG"), std::string::npos) << out.error;
  EXPECT_EQ(run.console.OpenWindows(), 1);  // the banner; status and thank-you are closed
  EXPECT_EQ(run.console.RowText(1).substr(28, 22), "[ Kaloscope Ver. 4.0 ]");
  // The message is in the text area, white on blue as set for the scan.
  EXPECT_EQ(run.console.RowText(11).substr(0, 19), "Kaloscope stopped: ");
  EXPECT_EQ(run.console.At(11, 1).attr, 31);
  // No bulletin was written and the state was not saved.
  EXPECT_FALSE(run.Has("STATS.BBS"));
  EXPECT_EQ(run.File("KALOSCOP.DAT"), "");
}

TEST(RunSequence, AMissingConfigurationStopsTheRunBelowTheStartUpWindows) {
  MemoryRun run;
  RunOutcome out = run.Go();
  EXPECT_EQ(out.exitCode, 1);
  EXPECT_NE(out.error.find("KALOSCOP.CFG"), std::string::npos) << out.error;
  EXPECT_EQ(run.console.OpenWindows(), 3);  // the windows stay
  EXPECT_EQ(run.console.RowText(10).substr(15, 48),
            "Complete Spitfire Callers Log Statistics Program");
  EXPECT_EQ(run.console.RowText(1).substr(28, 22), "[ Kaloscope Ver. 4.0 ]");
  std::string below = run.console.RowText(23) + run.console.RowText(24) + run.console.RowText(25);
  EXPECT_NE(below.find("Kaloscope stopped: KALOSCOP.CFG"), std::string::npos) << below;
  // A folder that is no board is left as it was: not even a lock file.
  EXPECT_TRUE(run.fs.Files().empty());
}

// A callers log that is not there is created empty, and the run says so
// (a mistyped CALLERS_LOG would otherwise go unnoticed night after night);
// one whose folder is not there stops the run naming the folder.
TEST(RunSequence, AMissingCallersLogIsCreatedAndSaidSoAMissingFolderNamed) {
  struct Messages : ConsoleListener {
    void Message(std::string_view line) override { lines.emplace_back(line); }
    std::vector<std::string> lines;
  };
  {
    MemoryRun run;
    run.fs.SetFile("KALOSCOP.CFG", Dos({"CALLERS_LOG=CALLERS.LOG"}));
    Messages messages;
    run.console.SetListener(&messages);
    ASSERT_EQ(run.Go().exitCode, 0) << run.outcome.error;
    EXPECT_EQ(run.File("CALLERS.LOG"), "");
    const std::string said = "CALLERS.LOG did not exist and was created empty; check CALLERS_LOG in KALOSCOP.CFG";
    EXPECT_NE(std::find(messages.lines.begin(), messages.lines.end(), said), messages.lines.end());
    EXPECT_EQ(run.outcome.warnings, std::vector<std::string>{said});
  }
  {
    MemoryRun run;
    run.fs.SetFile("KALOSCOP.CFG", Dos({"CALLERS_LOG=C:\\SFX\\CALLERS.LOG"}));
    EXPECT_EQ(run.Go().exitCode, 1);
    EXPECT_NE(run.outcome.error.find("folder C:\\SFX\\ does not exist"), std::string::npos) << run.outcome.error;
    EXPECT_FALSE(run.Has("C:\\SFX\\CALLERS.LOG"));
  }
}

}  // namespace
}  // namespace kalo
