// The most-popular-files and top-downloads bulletins, plain and colour,
// compared whole with files worked out by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "bulletin_rig.h"
#include "bulletins/download_bulletins.h"
#include "text/coding.h"

namespace kalo {
namespace {

using namespace bulletin_testing;

std::string B(size_t n) { return std::string(n, ' '); }
const std::string kRule240(79, '\xF0');

DownloadEntry Entry(const std::string& name, int16_t count) {
  DownloadEntry e{};
  SetTextField(e.fileName, name);
  e.timesDownloaded = count;
  return e;
}

using Row = std::array<std::string, 3>;

std::string Plain(const Row& r) { return r[0] + r[1] + r[2]; }
std::string Colored(const Row& r) { return "{C}" + r[0] + "{C}" + r[1] + "{C}" + r[2] + "{R}"; }

// The empty cells of the three columns: blanks and a count of 0.
const std::string kEmpty1 = B(15) + "0";
const std::string kEmpty2 = B(30) + "0";
const std::string kEmpty3 = B(31) + "0";

struct DownloadBulletins : ::testing::Test {
  BulletinRig b;
  void SetUp() override {
    b.Name(kDownloadMonthBull, "POPULAR");
    b.Name(kDownload1000Bull, "TOPFILES");
  }
};

// January: the header wraps to November and December. This month has 7
// files, last month 2, the month before last 1 with a four-digit count.
TEST_F(DownloadBulletins, MostPopularFilesSideBySide) {
  MonthTops tops;
  tops.monthBeforeLast[1] = Entry("OLD.ZIP", 1234);
  tops.lastMonth[1] = Entry("BIG.ARJ", 512);
  tops.lastMonth[2] = Entry("MID.ZIP", 42);
  const char* names[7] = {"LONGNAME.ZIP", "B.ZIP", "C.ZIP", "D.ZIP", "E.ZIP", "F.ZIP", "G.ZIP"};
  const int16_t counts[7] = {9, 7, 5, 5, 3, 2, 1};
  for (int i = 0; i < 7; ++i) tops.thisMonth[i + 1] = Entry(names[i], counts[i]);
  tops.thisMonth[0] = Entry("NOTSHOWN.ZIP", 99);  // slot 0 is not used

  WriteMostPopularFiles(b.services, b.settings, tops, 1);

  std::string title = " The Most Popular Files On THE PIT ";
  std::string header = "November     ###" + B(15) + "December     ###" + B(16) + "January      ###";
  std::vector<Row> rows = {
      {"OLD.ZIP      1234", B(15) + "BIG.ARJ      512", B(16) + "LONGNAME.ZIP   9"},
      {kEmpty1, B(15) + "MID.ZIP       42", B(16) + "B.ZIP          7"},
      {kEmpty1, kEmpty2, B(16) + "C.ZIP          5"},
      {kEmpty1, kEmpty2, B(16) + "D.ZIP          5"},
      {kEmpty1, kEmpty2, B(16) + "E.ZIP          3"},
      {kEmpty1, kEmpty2, B(16) + "F.ZIP          2"},
      {kEmpty1, kEmpty2, B(16) + "G.ZIP          1"},
  };
  while (rows.size() < 20) rows.push_back({kEmpty1, kEmpty2, kEmpty3});

  std::vector<std::string> plain = {B(23) + title, header, kRule240};
  std::vector<std::string> color = {"{CLS}" + B(23) + "{BLUE}" + title + "{R}{R}", "{RED}" + header + "{R}{R}",
                                    "{BLUE}" + kRule240 + "{R}{R}"};
  for (const Row& r : rows) {
    plain.push_back(Plain(r));
    color.push_back(Colored(r));
  }
  EXPECT_EQ(b.File("POPULAR.BBS"), Dos(plain));
  EXPECT_EQ(Skeleton(b.File("POPULAR.CLR")), Dos(color));
  EXPECT_EQ(b.log.lines,
            (std::vector<std::string>{"Updating the Mono Bulletin POPULAR.BBS", "", "Updating the Color Bulletin POPULAR.CLR"}));
}

TEST(DownloadMonthHeader, NamesTheMonthAndTheTwoBefore) {
  struct Case {
    int month;
    const char* m2;
    const char* m1;
    const char* m0;
  };
  for (const Case& c : {Case{2, "December ", "January  ", "February "}, Case{6, "April    ", "May      ", "June     "},
                        Case{12, "October  ", "November ", "December "}}) {
    BulletinRig b;
    b.Name(kDownloadMonthBull, "POPULAR");
    WriteMostPopularFiles(b.services, b.settings, MonthTops{}, c.month);
    std::string expected = std::string(c.m2) + "    ###" + B(15) + c.m1 + "    ###" + B(16) + c.m0 + "    ###";
    std::string file = b.File("POPULAR.BBS");
    size_t start = file.find("\r\n") + 2;
    EXPECT_EQ(file.substr(start, file.find("\r\n", start) - start), expected) << c.month;
  }
}

// A BBSNAME so long that the title cannot be centred: it starts in column
// 1 and is cut to 79 characters, inside the colour sequences.
TEST_F(DownloadBulletins, LongNameTitleIsCutTo79) {
  b.settings.bbsName = std::string(60, 'X');
  WriteMostPopularFiles(b.services, b.settings, MonthTops{}, 1);
  std::string cut = " The Most Popular Files On " + std::string(52, 'X');
  std::string plain = b.File("POPULAR.BBS");
  EXPECT_EQ(plain.substr(0, plain.find("\r\n")), cut);
  std::string color = Skeleton(b.File("POPULAR.CLR"));
  EXPECT_EQ(color.substr(0, color.find("\r\n")), "{CLS}{BLUE}" + cut + "{R}{R}");
}

// Seven entries: floor(7 / 3) = 2 rows showing slots 1, 3, 5 and 2, 4, 6,
// then a row of its own for slot 7; the entry with count 0 shows no name.
TEST_F(DownloadBulletins, TopDownloadsInThreeColumns) {
  WriteTopDownloads(b.services, b.settings,
                    {Entry("AAA.ZIP", 900), Entry("BBB.ZIP", 120), Entry("CCC.ZIP", 45), Entry("DDD.ZIP", 12),
                     Entry("EEE.ZIP", 6), Entry("FFF.ZIP", 0), Entry("GGG.ZIP", 3)});

  std::string title = " The Top 7 Downloaded files On THE PIT ";
  std::vector<Row> rows = {
      {"AAA.ZIP      900", B(15) + "CCC.ZIP       45", B(16) + "EEE.ZIP        6"},
      {"BBB.ZIP      120", B(15) + "DDD.ZIP       12", kEmpty3},
  };
  std::vector<std::string> plain = {B(21) + title, std::string(79, '#'), kRule240};
  std::vector<std::string> color = {"{CLS}" + B(21) + "{BLUE}" + title + "{R}{R}",
                                    "{RED}" + std::string(79, '#') + "{R}{R}", "{BLUE}" + kRule240 + "{R}{R}"};
  for (const Row& r : rows) {
    plain.push_back(Plain(r));
    color.push_back(Colored(r));
  }
  plain.push_back("GGG.ZIP        3");
  color.push_back("{C}GGG.ZIP        3{R}");
  EXPECT_EQ(b.File("TOPFILES.BBS"), Dos(plain));
  EXPECT_EQ(Skeleton(b.File("TOPFILES.CLR")), Dos(color));
  EXPECT_EQ(b.log.lines, (std::vector<std::string>{"", "Making TOP Downloaded Files Bulletin"}));
}

// Short lists: the rows of three come first, and the one or two entries
// left over share a last row, from its first cell on.
TEST_F(DownloadBulletins, ShortTopListsShowEveryEntry) {
  const std::vector<DownloadEntry> all = {Entry("AAA.ZIP", 9), Entry("BBB.ZIP", 4), Entry("CCC.ZIP", 3),
                                          Entry("DDD.ZIP", 2)};
  const struct {
    size_t n;
    std::vector<std::string> rows;
  } cases[] = {
      {0, {}},
      {1, {"AAA.ZIP        9"}},
      {2, {"AAA.ZIP        9" + B(15) + "BBB.ZIP        4"}},
      {3, {"AAA.ZIP        9" + B(15) + "BBB.ZIP        4" + B(16) + "CCC.ZIP        3"}},
      {4, {"AAA.ZIP        9" + B(15) + "BBB.ZIP        4" + B(16) + "CCC.ZIP        3", "DDD.ZIP        2"}},
  };
  for (const auto& c : cases) {
    WriteTopDownloads(b.services, b.settings, std::vector<DownloadEntry>(all.begin(), all.begin() + c.n));
    std::string title = " The Top " + std::to_string(c.n) + " Downloaded files On THE PIT ";
    std::vector<std::string> plain = {B(21) + title, std::string(79, '#'), kRule240};
    plain.insert(plain.end(), c.rows.begin(), c.rows.end());
    EXPECT_EQ(b.File("TOPFILES.BBS"), Dos(plain)) << c.n;
  }
}

// Switched off: no file is written, and only the top-downloads bulletin
// still says on the console that it is being made.
TEST_F(DownloadBulletins, SwitchedOffWritesNothing) {
  b.Name(kDownloadMonthBull, "NONE");
  b.Name(kDownload1000Bull, "NONE");
  b.fs.SetFile("NONE.BBS", "old");
  WriteMostPopularFiles(b.services, b.settings, MonthTops{}, 1);
  WriteTopDownloads(b.services, b.settings, {Entry("AAA.ZIP", 9), Entry("BBB.ZIP", 4), Entry("CCC.ZIP", 1)});
  EXPECT_EQ(b.File("NONE.BBS"), "old");
  EXPECT_FALSE(b.Has("NONE.CLR"));
  EXPECT_EQ(b.log.lines, (std::vector<std::string>{"", "Making TOP Downloaded Files Bulletin"}));
}

// A full list of 1000 entries: 333 rows of three, then the 1000th entry
// alone in the last row.
TEST_F(DownloadBulletins, FullTopList) {
  std::vector<DownloadEntry> top(1000, Entry("SAME.ZIP", 2));
  top.back() = Entry("LAST.ZIP", 1);
  WriteTopDownloads(b.services, b.settings, top);
  std::string plain = b.File("TOPFILES.BBS");
  EXPECT_EQ(plain.substr(0, plain.find("\r\n")), B(19) + " The Top 1000 Downloaded files On THE PIT ");
  // Title, two rules, 333 rows and the last one.
  EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 3 + 334);
  EXPECT_TRUE(plain.ends_with("\r\nLAST.ZIP       1\r\n"));
}

// The widest title of all, a full list's: a board name as long as the
// configuration check lets pass fits the line, one character more not.
TEST_F(DownloadBulletins, TheLongestBoardNameTheCheckPassesFitsTheWidestTitle) {
  const std::vector<DownloadEntry> top(1000, Entry("SAME.ZIP", 2));
  for (size_t length : {kBbsNameRoom, kBbsNameRoom + 1}) {
    b.settings.bbsName = std::string(length, 'X');
    WriteTopDownloads(b.services, b.settings, top);
    const std::string plain = b.File("TOPFILES.BBS");
    EXPECT_EQ(plain.find("\r\n") <= 79, length == kBbsNameRoom) << plain.substr(0, plain.find("\r\n"));
  }
}

}  // namespace
}  // namespace kalo
