// The bulletin writer: its text helpers, the weekday, the random colours
// and the two passes of a bulletin pair.

#include <gtest/gtest.h>

#include <chrono>

#include "bulletin_test_support.h"
#include "bulletins/writer.h"
#include "platform/file_system.h"

namespace kalo {
namespace {

using bulletin_testing::BulletinRun;

TEST(BulletinWriter, AppendCount4RightAlignsInFourColumns) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {{0, "   0"}, {7, "   7"}, {42, "  42"}, {999, " 999"}, {1000, "1000"}, {12345, "12345"}};
  BulletinRun b;
  for (const auto& c : cases) {
    b.run.writer.BulletinLine = "x";
    AppendCount4(b.run, c.value);
    EXPECT_EQ(b.run.writer.BulletinLine, std::string("x") + c.text) << c.value;
    std::string text = "y";
    AppendCount4(text, c.value);
    EXPECT_EQ(text, std::string("y") + c.text) << c.value;
  }
}

TEST(BulletinWriter, PaddingHelpers) {
  struct Case {
    const char* in;
    const char* numberField;
    size_t column25;
  } cases[] = {{"7", "    7 ", 25}, {"12345", "12345 ", 25}, {"123456", "123456 ", 25}, {"", "      ", 25}};
  for (const auto& c : cases) {
    std::string t = c.in;
    PadNumberField(t);
    EXPECT_EQ(t, c.numberField) << c.in;
    std::string col = c.in;
    PadColumn25(col);
    EXPECT_EQ(col, std::string(c.in) + std::string(25 - std::string(c.in).size(), ' '));
  }
  std::string longer(30, 'z');
  PadColumn25(longer);
  EXPECT_EQ(longer, std::string(30, 'z'));
  std::string blank = "a";
  AppendBlank(blank);
  EXPECT_EQ(blank, "a ");
}

TEST(BulletinWriter, MonthNamesAreNineCharacters) {
  EXPECT_EQ(MonthName(1), "January  ");
  EXPECT_EQ(MonthName(5), "May      ");
  EXPECT_EQ(MonthName(9), "September");
  EXPECT_EQ(MonthName(12), "December ");
  for (int outside : {0, 13, -1}) EXPECT_EQ(MonthName(outside), std::string(9, ' ')) << outside;
}

TEST(BulletinWriter, CenterTitleFillsSeventyNineCharacters) {
  std::string t28(28, 'a');
  EXPECT_EQ(CenterTitle(t28), std::string(26, ' ') + t28 + std::string(25, ' '));
  std::string t78(78, 'b');
  EXPECT_EQ(CenterTitle(t78), " " + t78);
  std::string t77(77, 'c');
  EXPECT_EQ(CenterTitle(t77), "  " + t77);
  EXPECT_EQ(CenterTitle(""), std::string(79, ' '));
  // Too long to centre (a long BBSNAME): no blanks in front, cut to 79.
  std::string t79(79, 'd');
  EXPECT_EQ(CenterTitle(t79), t79);
  std::string t100 = std::string(79, 'e') + std::string(21, 'f');
  EXPECT_EQ(CenterTitle(t100), std::string(79, 'e'));
}

TEST(BulletinWriter, RuleLineAndOverwrite) {
  EXPECT_EQ(RuleLine(static_cast<char>(205)), std::string(79, static_cast<char>(205)));
  std::string line(10, '.');
  OverwriteAt(line, 3, "abc");
  EXPECT_EQ(line, "..abc.....");
  OverwriteAt(line, 9, "XYZ");  // never lengthens the line
  EXPECT_EQ(line, "..abc...XY");
}

TEST(BulletinWriter, DateTextOfDateNumbers) {
  EXPECT_EQ(DateText(930601), "06-01-93");
  EXPECT_EQ(DateText(991231), "12-31-99");
  EXPECT_EQ(DateText(50102), "01-02-05");  // a year 2005 date: six digits with the zero
}

TEST(BulletinWriter, DayOfWeekWithBothCenturies) {
  BulletinRun in1993("06-15-1993");
  EXPECT_EQ(DayOfWeek(in1993.run, 93, 6, 1), 3);  // Tuesday
  EXPECT_EQ(DayOfWeek(in1993.run, 1993, 6, 1), 3);
  EXPECT_EQ(DayOfWeek(in1993.run, 0, 1, 1), 2);   // Monday 1 January 1900
  BulletinRun in1999("12-31-1999");
  EXPECT_EQ(DayOfWeek(in1999.run, 0, 1, 1), 2);
  BulletinRun in2000("01-01-2000");
  EXPECT_EQ(DayOfWeek(in2000.run, 0, 1, 1), 0);   // Saturday 1 January 2000
  EXPECT_EQ(DayOfWeek(in2000.run, 26, 12, 13), 1);  // Sunday
}

TEST(BulletinWriter, DayOfWeekIsTheRealWeekdayOfEveryDate) {
  using namespace std::chrono;
  BulletinRun b("06-15-1993");
  for (sys_days d = sys_days{year{1900} / January / 1}; d <= sys_days{year{2099} / December / 31}; d += days{1}) {
    year_month_day ymd{d};
    // Sunday is 1 ... Friday 6, Saturday 0.
    int expected = static_cast<int>((weekday{d}.c_encoding() + 1) % 7);
    int got = DayOfWeek(b.run, static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                        static_cast<unsigned>(ymd.day()));
    ASSERT_EQ(got, expected) << static_cast<int>(ymd.year()) << "-" << static_cast<unsigned>(ymd.month()) << "-"
                             << static_cast<unsigned>(ymd.day());
  }
}

TEST(BulletinWriter, RandomColorsDifferFromTheLastThreeAndPlainPassDrawsNothing) {
  BulletinRun b;
  BulletinWriter& w = b.run.writer;
  w.ColorPass = 0;
  w.ColumnText = "text";
  PrefixRandomColor(b.run);
  EXPECT_EQ(w.ColumnText, "text");
  EXPECT_EQ(w.ColorMemory[0], 0);
  EXPECT_EQ(RandomColor(b.run), "");

  w.ColorPass = 1;
  std::vector<int> draws;
  for (int i = 0; i < 200; ++i) {
    w.ColumnText = "col";
    PrefixRandomColor(b.run);
    int n = w.ColorMemory[0];
    ASSERT_GE(n, 1);
    ASSERT_LE(n, 7);
    EXPECT_EQ(w.ColumnText, Ansi(b.run).colors[n] + "col");
    draws.push_back(n);
  }
  EXPECT_TRUE(bulletin_testing::FourInARowDiffer(draws));
  // Every colour comes up.
  for (int c = 1; c <= 7; ++c) EXPECT_NE(std::find(draws.begin(), draws.end(), c), draws.end()) << c;
  EXPECT_EQ(w.ColorMemory[1], draws[198]);
  EXPECT_EQ(w.ColorMemory[2], draws[197]);
  EXPECT_EQ(Ansi(b.run).colors[1], "\x1b[0;31;40m");
  EXPECT_EQ(Ansi(b.run).colors[7], "\x1b[1;34;40m");
}

// A small bulletin of three lines, one with a bar and a colour.
void WriteSample(Run& run, const PassFrame& frame) {
  WriteBulletinPair(run, frame, [&] {
    BulletinWriter& w = run.writer;
    w.BulletinLine = "first";
    WriteBulletinLine(run);
    w.BulletinLine = RandomColor(run) + w.BarChar + w.BarChar;
    WriteBulletinLine(run);
    w.BulletinLine = "";
    WriteBulletinLine(run);
  });
}

TEST(BulletinWriter, PairWritesPlainThenColorFile) {
  BulletinRun b;
  b.run.settings.bulletins[kStatsBull] = {"\\DISP\\stats.BBS", "\\DISP\\stats.CLR"};
  b.fs.AddFolder("\\DISP");
  PassFrame frame;
  frame.bulletin = kStatsBull;
  frame.bars = true;
  WriteSample(b.run, frame);

  std::string plain = b.File("\\DISP\\STATS.BBS");
  EXPECT_EQ(plain, "first\r\n**\r\n\r\n");
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
  std::string color = b.File("\\DISP\\STATS.CLR");
  EXPECT_EQ(bulletin_testing::MatchColorFile(color, {"first" + bulletin_testing::kReset,
                                            bulletin_testing::kAny + bulletin_testing::Repeat(bulletin_testing::kBlock, 2) + bulletin_testing::kReset,
                                            bulletin_testing::kReset}),
            "");
  EXPECT_EQ(b.run.writer.ColorPass, 1);
  EXPECT_EQ(b.log.lines, (std::vector<std::string>{"Updating the Mono Bulletin", "", "Updating the Color Bulletin"}));
  // One progress dot per line, behind each pass message.
  std::string screen;
  for (int row = 1; row <= Console::kRows; ++row) screen += b.console.RowText(row) + "|";
  EXPECT_NE(screen.find("Updating the Mono Bulletin" + std::string(54, ' ') + "|...   "), std::string::npos) << screen;
  EXPECT_NE(screen.find("Updating the Color Bulletin" + std::string(53, ' ') + "|...   "), std::string::npos) << screen;
  // Only the two files: no temporary file is left behind.
  EXPECT_EQ(b.fs.Files().size(), 2u);
}

TEST(BulletinWriter, NameWithNoneSkipsWithoutMessageAndKeepsOldFiles) {
  for (std::string dir : {"", "NONESUCH\\"}) {
    BulletinRun b;
    if (!dir.empty()) b.fs.AddFolder("NONESUCH");
    b.run.settings.bulletins[kTimeBull] = {dir + (dir.empty() ? "NONE" : "TIME") + ".BBS",
                                           dir + (dir.empty() ? "NONE" : "TIME") + ".CLR"};
    b.fs.SetFile(b.run.settings.bulletins[kTimeBull].plain, "old plain");
    PassFrame frame;
    frame.bulletin = kTimeBull;
    WriteSample(b.run, frame);
    EXPECT_EQ(b.File(b.run.settings.bulletins[kTimeBull].plain), "old plain") << dir;
    EXPECT_FALSE(b.Has(b.run.settings.bulletins[kTimeBull].color)) << dir;
    EXPECT_TRUE(b.log.lines.empty()) << dir;
  }
}

TEST(BulletinWriter, ProceedFalseWritesNothingAfterThePassMessage) {
  BulletinRun b;
  b.Name(kNewUserBull, "NEWU");
  b.fs.SetFile("NEWU.BBS", "old");
  PassFrame frame;
  frame.bulletin = kNewUserBull;
  frame.proceed = [] { return false; };
  WriteSample(b.run, frame);
  EXPECT_EQ(b.File("NEWU.BBS"), "old");
  EXPECT_FALSE(b.Has("NEWU.CLR"));
  EXPECT_EQ(b.log.lines, std::vector<std::string>{"Updating the Mono Bulletin"});
}

TEST(BulletinWriter, MissingDisplayFolderEndsTheRunNamingTheFile) {
  BulletinRun b;
  b.run.settings.bulletins[kStatsBull] = {"\\NOWHERE\\STATS.BBS", "\\NOWHERE\\STATS.CLR"};
  PassFrame frame;
  frame.bulletin = kStatsBull;
  try {
    WriteSample(b.run, frame);
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_NE(std::string(e.what()).find("STATS.BBS"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace kalo
