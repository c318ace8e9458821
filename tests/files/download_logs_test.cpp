// The month's download counts (KALODN01.LOG), the top twenty of the three
// monthly logs, and the all-time top-1000 list (KALODN1K.LOG).

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "file_bytes.h"
#include "files/download_logs.h"
#include "platform/console.h"
#include "testing/memory_file_system.h"
#include "text/coding.h"

namespace kalo {
namespace {

using testing::DownloadBytes;

// Runs the download log functions on in-memory files and compares the saved bytes, the tables and
// the console text. DownloadRig holds the file system and console that the functions share, while
// the tables are passed in or returned. The month's counts are loaded, then ranked and saved, and
// the top lists are read back from the saved files. The all-time list is merged from last month's
// log, KALODN02.LOG, and written to KALODN1K.LOG.
DownloadEntry Entry(const std::string& name, int times) {
  DownloadEntry e{};
  SetTextField(e.fileName, name);
  e.timesDownloaded = static_cast<int16_t>(times);
  return e;
}

std::string BytesOf(const DownloadEntry& e) {
  // The name is taken with its full field size because the field has no closing zero; the
  // comparison then covers every byte of a record.
  return DownloadBytes({{std::string(e.fileName, sizeof e.fileName), e.timesDownloaded}});
}

struct MessageLog : ConsoleListener {
  // The text is copied into a string, since a string_view does not own it and may not outlive the
  // call.
  void Message(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// The files and the console's text area (rows 10 to 22) as the run has
// them when it works on the download logs.
struct DownloadRig {
  MemoryFileSystem fs;
  Console console;
  DownloadRig() {
    console.SetTextArea(10, 22);
    console.SetColor({Color::White, Color::Blue});
  }
  std::string File(const std::string& name) const {
    const std::string* f = fs.Find(name);
    return f ? *f : std::string();
  }
  // The text of `row`, blanks at the end removed (the dots that wait
  // written first).
  std::string Row(int row) {
    console.WriteWaitingLines();
    std::string t = console.RowText(row);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    return t;
  }
  // The rows of the text area, as far as they hold text.
  std::vector<std::string> TextArea() {
    std::vector<std::string> rows;
    // These rows must match the text area set in the constructor. Only empty rows at the bottom
    // are removed afterwards, so a blank line between messages stays in the result as "".
    for (int r = 10; r <= 22; ++r) rows.push_back(Row(r));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }
};

TEST(MonthDownloads, LoadFillsSlotsFromOneAndSearchesOneSlotFurther) {
  DownloadRig rig;
  rig.fs.SetFile("KALODN01.LOG", DownloadBytes({{"A.ZIP", 9}, {"B.ZIP", 4}, {"C.ZIP", 1}}) + "xx");
  DownloadTable table;
  LoadMonthDownloads(rig.fs, table);
  // Three whole records give a count of 4: the count includes one empty slot after the last entry.
  // The two bytes "xx" are too short for a record and are ignored.
  EXPECT_EQ(table.downloadCount(), 4);
  EXPECT_EQ(BytesOf(table[1]), DownloadBytes({{"A.ZIP", 9}}));
  EXPECT_EQ(BytesOf(table[3]), DownloadBytes({{"C.ZIP", 1}}));
  EXPECT_EQ(table[4].timesDownloaded, 0);
}

TEST(MonthDownloads, MissingLogIsCreatedEmpty) {
  DownloadRig rig;
  DownloadTable table;
  LoadMonthDownloads(rig.fs, table);
  ASSERT_TRUE(rig.fs.Find("KALODN01.LOG"));
  EXPECT_EQ(rig.File("KALODN01.LOG"), "");
  EXPECT_EQ(table.downloadCount(), 1);
}

TEST(MonthDownloads, OversizedLogFillsTheTableAndNoMore) {
  DownloadRig rig;
  std::vector<std::pair<std::string, int>> many;
  for (int i = 1; i <= 1200; ++i) many.push_back({"F" + std::to_string(i), 1});
  rig.fs.SetFile("KALODN01.LOG", DownloadBytes(many));
  DownloadTable table;
  LoadMonthDownloads(rig.fs, table);
  // The extra empty slot is not counted once the table is full, so the count stops at 1000 and not
  // 1001. The 200 records left over are skipped without an error.
  EXPECT_EQ(table.downloadCount(), 1000);
  EXPECT_EQ(std::string(table[1000].fileName, 5), "F1000");
}

TEST(MonthDownloads, SaveSortsAndSavesThePositiveThenTheTopTwentyLoad) {
  DownloadRig rig;
  DownloadTable d;
  // Slot 2 is the empty slot left after the loaded entries.
  d.Fill({Entry("A.ZIP", 2), Entry("", 0), Entry("C.ZIP", 5), Entry("D.ZIP", 1)}, 4);
  // The old file has four records and only three will be saved, so a save that wrote over it
  // without shortening it would leave OLD3 at the end.
  rig.fs.SetFile("KALODN01.LOG", DownloadBytes({{"A.ZIP", 1}, {"OLD1", 1}, {"OLD2", 1}, {"OLD3", 1}}));
  std::vector<std::pair<std::string, int>> seven;
  for (int i = 7; i >= 1; --i) seven.push_back({"M" + std::to_string(i), i});
  rig.fs.SetFile("KALODN03.LOG", DownloadBytes(seven));

  SaveMonthDownloads(rig.fs, rig.console, d);
  EXPECT_EQ(rig.File("KALODN01.LOG"), DownloadBytes({{"C.ZIP", 5}, {"A.ZIP", 2}, {"D.ZIP", 1}}));
  // The sort counts all four slots, the empty one included; the entry with 0 downloads is left out
  // only when the file is written.
  EXPECT_EQ(rig.Row(10), " 4  Files To Sort!");
  EXPECT_EQ(BytesOf(d[1]), DownloadBytes({{"C.ZIP", 5}}));  // the table is left ranked
  EXPECT_EQ(BytesOf(d[3]), DownloadBytes({{"D.ZIP", 1}}));
  EXPECT_EQ(d[4].timesDownloaded, 0);

  // Must come after the save, because this month's list is read from KALODN01.LOG and not from the
  // table d.
  const MonthTops tops = LoadMonthTops(rig.fs);
  EXPECT_EQ(BytesOf(tops.thisMonth[1]), DownloadBytes({{"C.ZIP", 5}}));
  EXPECT_EQ(BytesOf(tops.thisMonth[3]), DownloadBytes({{"D.ZIP", 1}}));
  EXPECT_TRUE(FieldIsUnset(tops.thisMonth[4].fileName));
  EXPECT_EQ(tops.thisMonth[4].timesDownloaded, 0);
  EXPECT_EQ(BytesOf(tops.monthBeforeLast[7]), DownloadBytes({{"M1", 1}}));
  for (int i = 8; i <= 20; ++i) EXPECT_EQ(tops.monthBeforeLast[i].timesDownloaded, 0) << i;
  EXPECT_TRUE(rig.fs.Find("KALODN02.LOG"));  // created by its opening
  EXPECT_EQ(tops.lastMonth[1].timesDownloaded, 0);
}

TEST(TopThousand, FirstMergeTakesFilesDownloadedAtLeastTwice) {
  DownloadRig rig;
  rig.fs.SetFile("KALODN02.LOG", DownloadBytes({{"X.ZIP", 5}, {"Y.ZIP", 2}, {"Z.ZIP", 1}, {"W.ZIP", 9}}));
  UpdateTopThousand(rig.fs, rig.console);
  // With no list yet, a file needs more than 1 download. Z.ZIP with 1 ends the merge, so W.ZIP is
  // not reached despite its 9: the merge counts on a log ranked from most to least.
  EXPECT_EQ(rig.File("KALODN1K.LOG"), DownloadBytes({{"X.ZIP", 5}, {"Y.ZIP", 2}}));
  EXPECT_EQ(rig.TextArea(), (std::vector<std::string>{">X.ZIP        Added as Record  1 .",
                                                       ">Y.ZIP        Added as Record  2 .",
                                                       "",
                                                       "Sorting Top 1000 list",
                                                       " 2  Files To Sort!",
                                                       ".",  // the sort's dot
                                                       "Saving KALODN1K.LOG",
                                                       ".."}));
}

TEST(TopThousand, MergeIntoAnExistingList) {
  DownloadRig rig;
  // Entries tied at the bottom: only the first of them is loaded again.
  rig.fs.SetFile("KALODN1K.LOG", DownloadBytes({{"X.ZIP", 10}, {"W.ZIP", 3}, {"Q.ZIP", 1}, {"R.ZIP", 1}}));
  rig.fs.SetFile("KALODN02.LOG", DownloadBytes({{"W.ZIP", 4}, {"V.ZIP", 2}, {"U.ZIP", 1}}));
  UpdateTopThousand(rig.fs, rig.console);
  // The smallest count, 1, is the threshold. W.ZIP grows from 3 to 3 + 4 = 7, V.ZIP with 2 is
  // added behind X, W and Q as record 4, and U.ZIP with 1 ends the merge.
  EXPECT_EQ(rig.File("KALODN1K.LOG"), DownloadBytes({{"X.ZIP", 10}, {"W.ZIP", 7}, {"V.ZIP", 2}, {"Q.ZIP", 1}}));
  EXPECT_EQ(rig.Row(10), "...W.ZIP        Found at Record  2 .");
  EXPECT_EQ(rig.Row(11), ">V.ZIP        Added as Record  4 .");
}

TEST(TopThousand, FullListKeepsItsSizeAndReplacesTheSmallest) {
  std::vector<std::pair<std::string, int>> list;
  for (int i = 1; i <= 999; ++i) list.push_back({"L" + std::to_string(i), 100});
  list.push_back({"LAST", 5});
  DownloadRig rig;
  MessageLog messages;
  rig.console.SetListener(&messages);
  rig.fs.SetFile("KALODN1K.LOG", DownloadBytes(list));
  rig.fs.SetFile("KALODN02.LOG", DownloadBytes({{"NEW.ZIP", 50}, {"L7", 20}, {"FIVE.ZIP", 5}, {"MORE.ZIP", 40}}));
  UpdateTopThousand(rig.fs, rig.console);

  // Threshold 5: NEW.ZIP (50) takes the place of LAST, L7 gains 20, and
  // FIVE.ZIP, not above the threshold, ends the merge.
  std::string saved = rig.File("KALODN1K.LOG");
  // An assertion that stops the test, because substr below throws when its start lies past the end
  // of the string.
  ASSERT_EQ(saved.size(), 1000 * kDownloadRecordSize);
  EXPECT_EQ(saved.substr(0, kDownloadRecordSize), DownloadBytes({{"L7", 120}}));
  EXPECT_EQ(saved.find(DownloadBytes({{"LAST", 5}})), std::string::npos);
  // NEW.ZIP has 50 against 100 or more for the others, so it stays last after sorting.
  EXPECT_EQ(saved.substr(999 * kDownloadRecordSize), DownloadBytes({{"NEW.ZIP", 50}}));
  EXPECT_EQ(saved.find("MORE.ZIP"), std::string::npos);
  ASSERT_GE(messages.lines.size(), 2u);
  EXPECT_EQ(messages.lines[0], ">NEW.ZIP      Added as Record  1000 .");
  // The number is the slot before sorting: L7 is found at 7 although its 100 + 20 = 120 puts it
  // first in the saved file.
  EXPECT_EQ(messages.lines[1], "L7           Found at Record  7 .");
}

}  // namespace
}  // namespace kalo
