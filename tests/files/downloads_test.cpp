// The month's download counts (KALODN01.LOG), the daily data logs loaded
// at the start of a run, and the all-time top-1000 list (KALODN1K.LOG).

#include <gtest/gtest.h>

#include "callerlog/daily_data_logs.h"
#include "datafiles/downloads.h"
#include "text/coding.h"
#include "scan_rig.h"
#include "test_support.h"

namespace kalo::testing {
namespace {

// Checks the download logs through a whole run: the daily logs load into the run's tables, the
// month's counts are ranked and saved, and last month's log is merged into the all-time list.
// ScanRig supplies the run with its files and console, and each test prepares files or slots,
// makes one call and inspects the results. The top-1000 merge works in the same
// run.downloads.table as the month's counts and empties the slots it saves, so the two uses cannot
// overlap.
DownloadEntry Entry(const std::string& name, int times) {
  DownloadEntry e{};
  SetTextField(e.fileName, name);
  e.timesDownloaded = static_cast<int16_t>(times);
  return e;
}

// Goes through EncodeDownloadEntry, so the input files and the expected bytes share the layout
// that encoder writes, and a comparison shows which entries were stored and in what order.
std::string Records(const std::vector<std::pair<std::string, int>>& entries) {
  std::string out;
  for (const auto& [name, times] : entries) out += EncodeDownloadEntry(Entry(name, times));
  return out;
}

struct MessageLog : ConsoleListener {
  // Keeps its own copy of each line, as the view passed in is only sure to be valid during the
  // call.
  void Message(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// The rows of the text area, from row 10, as far as they hold text.
std::vector<std::string> TextArea(const ScanRig& rig) {
  std::vector<std::string> rows;
  // The trimming below works only if Row returns an empty string for a blank row.
  for (int r = 10; r <= 22; ++r) rows.push_back(rig.Row(r));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

TEST(DailyDataLogs, LoadDoorsAndTheMonthsDownloads) {
  ScanRig rig;
  SetTextField(rig.run.doors[3].doorName, "KEPT");  // a DOOR_ setting beyond the file
  DoorEntry tw{};
  SetTextField(tw.doorName, "TW2002");
  SetTextField(tw.doorDescription, "Trade Wars");
  tw.timesEntered = 7;
  // Copied from tw, so LORD has the same description; only the name and count differ between the
  // two records.
  DoorEntry lord = tw;
  SetTextField(lord.doorName, "LORD");
  lord.timesEntered = 2;
  rig.fs.SetFile("KALODOOR.LOG", EncodeDoorEntry(tw) + EncodeDoorEntry(lord) + "broken");
  rig.fs.SetFile("KALODN01.LOG", Records({{"A.ZIP", 9}, {"B.ZIP", 4}, {"C.ZIP", 1}}) + "xx");

  LoadDailyDataLogs(rig.run);
  // Column numbers start at 1 and string positions at 0, so position 25 is column 26, the one
  // whose colour is checked next.
  EXPECT_EQ(rig.Row(13).substr(25), "Loading DAILY DATA LOG files!");
  EXPECT_EQ(rig.console.At(13, 26).attr, 12);
  EXPECT_EQ(EncodeDoorEntry(rig.run.doors[1]), EncodeDoorEntry(tw));
  EXPECT_EQ(EncodeDoorEntry(rig.run.doors[2]), EncodeDoorEntry(lord));
  EXPECT_EQ(std::string(rig.run.doors[3].doorName, 4), "KEPT");
  // Three entries plus the empty slot behind them; slot 4 is checked below to hold no downloads.
  EXPECT_EQ(rig.run.downloads.downloadCount, 4);
  EXPECT_EQ(EncodeDownloadEntry(rig.run.downloads.table[3]), Records({{"C.ZIP", 1}}));
  EXPECT_EQ(rig.run.downloads.table[4].timesDownloaded, 0);
}

TEST(DailyDataLogs, MissingLogsAreCreatedEmpty) {
  ScanRig rig;
  LoadDailyDataLogs(rig.run);
  EXPECT_EQ(rig.File("KALODOOR.LOG"), "");
  EXPECT_TRUE(rig.fs.Find("KALODOOR.LOG"));
  EXPECT_TRUE(rig.fs.Find("KALODN01.LOG"));
  // An empty log still counts one slot, the free one at 1.
  EXPECT_EQ(rig.run.downloads.downloadCount, 1);
}

TEST(DailyDataLogs, OversizedLogsFillTheTablesAndNoMore) {
  ScanRig rig;
  std::vector<std::pair<std::string, int>> many;
  for (int i = 1; i <= 1200; ++i) many.push_back({"F" + std::to_string(i), 1});
  rig.fs.SetFile("KALODN01.LOG", Records(many));
  LoadDailyDataLogs(rig.run);
  // Slots 1 to 1000 hold entries and slot 0 is extra, which makes 1001 elements; the oversized log
  // must not make the table grow.
  EXPECT_EQ(rig.run.downloads.table.size(), 1001u);
  EXPECT_EQ(rig.run.downloads.downloadCount, 1000);
  EXPECT_EQ(std::string(rig.run.downloads.table[1000].fileName, 5), "F1000");
}

TEST(Downloads, SaveMonthSortsSavesThePositiveAndLoadsTheTopTwenty) {
  ScanRig rig;
  DownloadTables& d = rig.run.downloads;
  d.table[1] = Entry("A.ZIP", 2);
  d.table[2] = Entry("", 0);  // the empty slot left after the loaded entries
  d.table[3] = Entry("C.ZIP", 5);
  d.table[4] = Entry("D.ZIP", 1);
  // Set by hand because the slots were filled directly. It tells the sort how far to go: with 3,
  // D.ZIP in slot 4 would be missed.
  d.downloadCount = 4;
  rig.fs.SetFile("KALODN01.LOG", Records({{"A.ZIP", 1}, {"OLD1", 1}, {"OLD2", 1}, {"OLD3", 1}}));
  std::vector<std::pair<std::string, int>> seven;
  for (int i = 7; i >= 1; --i) seven.push_back({"M" + std::to_string(i), i});
  rig.fs.SetFile("KALODN03.LOG", Records(seven));

  SaveMonthDownloads(rig.run);
  // The file is replaced by what the table holds: A.ZIP has the table's 2 and not the file's 1,
  // and the OLD entries are gone.
  EXPECT_EQ(rig.File("KALODN01.LOG"), Records({{"C.ZIP", 5}, {"A.ZIP", 2}, {"D.ZIP", 1}}));
  EXPECT_EQ(rig.Row(10), " 4  Files To Sort!");

  // The log runs from M7 with 7 down to M1 with 1, so slot 7 holds M1 and the slots up to 20 stay
  // at 0.
  EXPECT_EQ(EncodeDownloadEntry(d.monthBeforeLastTop[7]), Records({{"M1", 1}}));
  for (int i = 8; i <= 20; ++i) EXPECT_EQ(d.monthBeforeLastTop[i].timesDownloaded, 0) << i;
  EXPECT_TRUE(rig.fs.Find("KALODN02.LOG"));  // created by its opening
  EXPECT_EQ(d.lastMonthTop[1].timesDownloaded, 0);
  EXPECT_EQ(EncodeDownloadEntry(d.table[1]), Records({{"C.ZIP", 5}}));
  EXPECT_EQ(EncodeDownloadEntry(d.table[3]), Records({{"D.ZIP", 1}}));
  // D.ZIP was here before the save. It moved up to slot 3 when the zero entry dropped out, and
  // nothing may remain behind it.
  EXPECT_TRUE(FieldIsUnset(d.table[4].fileName));
  EXPECT_EQ(d.table[4].timesDownloaded, 0);
}

TEST(TopThousand, FirstMergeTakesFilesDownloadedAtLeastTwice) {
  ScanRig rig;
  rig.fs.SetFile("KALODN02.LOG", Records({{"X.ZIP", 5}, {"Y.ZIP", 2}, {"Z.ZIP", 1}, {"W.ZIP", 9}}));
  UpdateTopThousand(rig.run);
  // The merge stops at Z.ZIP, the first file with fewer than 2 downloads, and so never looks at
  // W.ZIP.
  EXPECT_EQ(rig.File("KALODN1K.LOG"), Records({{"X.ZIP", 5}, {"Y.ZIP", 2}}));
  EXPECT_EQ(TextArea(rig), (std::vector<std::string>{">X.ZIP        Added as Record  1 .",
                                                      ">Y.ZIP        Added as Record  2 .",
                                                      "",
                                                      "Sorting Top 1000 list",
                                                      " 2  Files To Sort!",
                                                      ".",  // the sort's dot
                                                      "Saving KALODN1K.LOG",
                                                      ".."}));
  // The slots saved are emptied.
  EXPECT_EQ(rig.run.downloads.table[1].timesDownloaded, 0);
  // Compared over all 12 characters, since the field has no closing zero to mark its end.
  EXPECT_EQ(std::string(rig.run.downloads.table[1].fileName, 12), std::string(12, ' '));
}

TEST(TopThousand, MergeIntoAnExistingList) {
  ScanRig rig;
  // Entries tied at the bottom: only the first of them is loaded again.
  rig.fs.SetFile("KALODN1K.LOG",
                 Records({{"X.ZIP", 10}, {"W.ZIP", 3}, {"Q.ZIP", 1}, {"R.ZIP", 1}}));
  // W.ZIP is in the list and adds its 4 to the 3 there. V.ZIP is new and beats the smallest count
  // of 1, while U.ZIP only equals it and is refused.
  rig.fs.SetFile("KALODN02.LOG", Records({{"W.ZIP", 4}, {"V.ZIP", 2}, {"U.ZIP", 1}}));
  UpdateTopThousand(rig.run);
  EXPECT_EQ(rig.File("KALODN1K.LOG"),
            Records({{"X.ZIP", 10}, {"W.ZIP", 7}, {"V.ZIP", 2}, {"Q.ZIP", 1}}));
  EXPECT_EQ(rig.Row(10), "...W.ZIP        Found at Record  2 .");
  // Record 4 shows that three entries were loaded: R.ZIP, tied with Q.ZIP, gave up its place.
  EXPECT_EQ(rig.Row(11), ">V.ZIP        Added as Record  4 .");
}

TEST(TopThousand, FullListKeepsItsSizeAndReplacesTheSmallest) {
  std::vector<std::pair<std::string, int>> list;
  for (int i = 1; i <= 999; ++i) list.push_back({"L" + std::to_string(i), 100});
  list.push_back({"LAST", 5});
  ScanRig rig;
  MessageLog messages;
  // Set before the merge so that its first messages are caught; they are then checked by order and
  // not by screen row.
  rig.console.SetListener(&messages);
  rig.fs.SetFile("KALODN1K.LOG", Records(list));
  rig.fs.SetFile("KALODN02.LOG",
                 Records({{"NEW.ZIP", 50}, {"L7", 20}, {"FIVE.ZIP", 5}, {"MORE.ZIP", 40}}));
  UpdateTopThousand(rig.run);

  // Threshold 5: NEW.ZIP (50) takes the place of LAST, L7 gains 20, and
  // FIVE.ZIP, not above the threshold, ends the merge.
  std::string saved = rig.File("KALODN1K.LOG");
  ASSERT_EQ(saved.size(), 1000 * kDownloadEntrySize);
  // L7 rises to 100 + 20 = 120 and sorts ahead of the entries left at 100.
  EXPECT_EQ(saved.substr(0, kDownloadEntrySize), Records({{"L7", 120}}));
  EXPECT_EQ(saved.find(Records({{"LAST", 5}})), std::string::npos);
  EXPECT_EQ(saved.substr(999 * kDownloadEntrySize), Records({{"NEW.ZIP", 50}}));
  EXPECT_EQ(saved.find("MORE.ZIP"), std::string::npos);
  // A full list has no slot 1001, so the new file is reported at 1000, the slot LAST held.
  EXPECT_EQ(messages.lines[0], ">NEW.ZIP      Added as Record  1000 .");
  EXPECT_EQ(messages.lines[1], "L7           Found at Record  7 .");
}

}  // namespace
}  // namespace kalo::testing
