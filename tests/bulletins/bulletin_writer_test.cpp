// The bulletin writer: its text helpers, the random colours and the two
// passes of a bulletin pair.

#include "bulletins/writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "bulletin_rig.h"
#include "platform/run_error.h"
#include "testing/faulty_file_system.h"

namespace kalo {
namespace {

using namespace bulletin_testing;

TEST(BulletinText, AppendCount4RightAlignsInFourColumns) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {{0, "   0"}, {7, "   7"}, {42, "  42"}, {999, " 999"}, {1000, "1000"}, {12345, "12345"}};
  for (const auto& c : cases) {
    std::string text = "y";
    AppendCount4(text, c.value);
    EXPECT_EQ(text, std::string("y") + c.text) << c.value;
  }
}

TEST(BulletinText, PaddingHelpers) {
  struct Case {
    const char* in;
    const char* numberField;
  } cases[] = {{"7", "    7 "}, {"12345", "12345 "}, {"123456", "123456 "}, {"", "      "}};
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
}

TEST(BulletinText, CenterTitleFillsSeventyNineCharacters) {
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

TEST(BulletinText, RuleLineAndOverwrite) {
  EXPECT_EQ(RuleLine(static_cast<char>(205)), std::string(79, static_cast<char>(205)));
  std::string line(10, '.');
  OverwriteAt(line, 3, "abc");
  EXPECT_EQ(line, "..abc.....");
  OverwriteAt(line, 9, "XYZ");  // never lengthens the line
  EXPECT_EQ(line, "..abc...XY");
}

TEST(BulletinText, DateTextOfDateNumbers) {
  EXPECT_EQ(DateText(930601), "06-01-93");
  EXPECT_EQ(DateText(991231), "12-31-99");
  EXPECT_EQ(DateText(50102), "01-02-05");  // a year 2005 date: six digits with the zero
}

TEST(ColorDraws, EachDiffersFromTheThreeBeforeAndEveryColourComesUp) {
  Random random(1);
  ColorDraws colors(random);
  std::vector<int> draws;
  for (int i = 0; i < 200; ++i) {
    const int n = ColorNumber(colors.Draw());
    ASSERT_GE(n, 1) << "draw " << i << " is not one of the seven colours";
    draws.push_back(n);
  }
  EXPECT_TRUE(FourInARowDiffer(draws));
  for (int c = 1; c <= 7; ++c) EXPECT_NE(std::find(draws.begin(), draws.end(), c), draws.end()) << c;
  EXPECT_EQ(Ansi().colors[1], "\x1b[0;31;40m");
  EXPECT_EQ(Ansi().colors[7], "\x1b[1;34;40m");
}

// The plain pass draws nothing, so the colour pass's draws are the run's
// draws from where they stood; the next bulletin goes on from there.
TEST(ColorDraws, OnlyTheColourPassDrawsAndTheDrawsRunOnAcrossBulletins) {
  BulletinRig b(5);
  b.Name(kStatsBull, "STATS");
  b.Name(kTimeBull, "TIME");
  std::vector<int> drawn;
  auto draw = [&](BulletinWriter& w) {
    for (int i = 0; i < 6; ++i) {
      const std::string& color = w.DrawColor();
      if (w.ColorPass()) {
        drawn.push_back(ColorNumber(color));
      } else {
        EXPECT_EQ(color, "");
      }
      w.Line(color + "x");
    }
  };
  BulletinWriter(b.services, b.settings.bulletins[kStatsBull]).Write({}, draw);
  BulletinWriter(b.services, b.settings.bulletins[kTimeBull]).Write({}, draw);

  Random random(5);
  ColorDraws reference(random);
  std::vector<int> expected;
  for (int i = 0; i < 12; ++i) expected.push_back(ColorNumber(reference.Draw()));
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(b.File("STATS.BBS"), Dos(std::vector<std::string>(6, "x")));
}

// A small bulletin of three lines, one with a bar and a colour.
void WriteSample(BulletinServices& services, const BulletinPair& files, const PassOptions& options,
                 std::vector<bool>* passes = nullptr) {
  BulletinWriter(services, files).Write(options, [&](BulletinWriter& w) {
    if (passes) passes->push_back(w.ColorPass());
    w.Line("first");
    w.Line(w.DrawColor() + w.BarChar() + w.BarChar());
    w.Line("");
  });
}

TEST(BulletinWriter, PairWritesPlainThenColorFile) {
  BulletinRig b;
  b.settings.bulletins[kStatsBull] = {"\\DISP\\stats.BBS", "\\DISP\\stats.CLR", "STATS_BULL"};
  b.fs.AddFolder("\\DISP");
  PassOptions options;
  options.bars = true;
  std::vector<bool> passes;
  WriteSample(b.services, b.settings.bulletins[kStatsBull], options, &passes);

  EXPECT_EQ(passes, (std::vector<bool>{false, true}));
  EXPECT_EQ(b.services.written, 1);
  std::string plain = b.File("\\DISP\\STATS.BBS");
  EXPECT_EQ(plain, "first\r\n**\r\n\r\n");
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);
  // The reset sequence ends every line of the colour file.
  EXPECT_EQ(MatchColorFile(b.File("\\DISP\\STATS.CLR"),
                           {"first" + kReset, kAny + Repeat(kBlock, 2) + kReset, kReset}),
            "");
  // Plain lines name the file; the screen has no room for it.
  EXPECT_EQ(b.log.lines, (std::vector<std::string>{"Updating the Mono Bulletin \\DISP\\stats.BBS", "",
                                                   "Updating the Color Bulletin \\DISP\\stats.CLR"}));
  // One progress dot per line, behind each pass message.
  std::string screen;
  b.console.WriteWaitingLines();
  for (int row = 1; row <= Console::kRows; ++row) screen += b.console.RowText(row) + "|";
  EXPECT_NE(screen.find("Updating the Mono Bulletin" + std::string(54, ' ') + "|...   "), std::string::npos) << screen;
  EXPECT_NE(screen.find("Updating the Color Bulletin" + std::string(53, ' ') + "|...   "), std::string::npos) << screen;
  // Only the two files: no temporary file is left behind.
  EXPECT_EQ(b.fs.Files().size(), 2u);
}

// Without bars the bar character stays "*" in both passes.
TEST(BulletinWriter, WithoutBarsBothPassesUseStars) {
  BulletinRig b;
  b.Name(kStatsBull, "STATS");
  WriteSample(b.services, b.settings.bulletins[kStatsBull], {});
  EXPECT_EQ(MatchColorFile(b.File("STATS.CLR"), {"first" + kReset, kAny + "**" + kReset, kReset}), "");
}

// A bulletin far longer than one piece handed to the file arrives whole.
TEST(BulletinWriter, LongBulletinIsWrittenWhole) {
  BulletinRig b;
  b.Name(kAllCallerBull, "CALLERS");
  std::vector<std::string> lines;
  for (int i = 0; i < 3000; ++i) lines.push_back(std::to_string(i) + Repeat('.', 70));
  BulletinWriter(b.services, b.settings.bulletins[kAllCallerBull]).Write({}, [&](BulletinWriter& w) {
    for (const auto& l : lines) w.Line(l);
  });
  EXPECT_EQ(b.File("CALLERS.BBS"), Dos(lines));
  std::vector<std::string> colored;
  for (const auto& l : lines) colored.push_back(l + kReset);
  EXPECT_EQ(b.File("CALLERS.CLR"), Dos(colored));
}

TEST(BulletinWriter, NameWithNoneSkipsWithoutMessageAndKeepsOldFiles) {
  for (std::string dir : {"", "NONESUCH\\"}) {
    BulletinRig b;
    if (!dir.empty()) b.fs.AddFolder("NONESUCH");
    const std::string base = dir + (dir.empty() ? "NONE" : "TIME");
    const BulletinPair files{base + ".BBS", base + ".CLR", "STATS_BULL"};
    b.fs.SetFile(files.plain, "old plain");
    WriteSample(b.services, files, {});
    EXPECT_EQ(b.File(files.plain), "old plain") << dir;
    EXPECT_FALSE(b.Has(files.color)) << dir;
    EXPECT_TRUE(b.log.lines.empty()) << dir;
    EXPECT_EQ(b.services.written, 0);
  }
}

TEST(BulletinWriter, ProceedFalseWritesNothingAfterThePassMessage) {
  BulletinRig b;
  b.Name(kNewUserBull, "NEWU");
  b.fs.SetFile("NEWU.BBS", "old");
  PassOptions options;
  options.proceed = [] { return false; };
  WriteSample(b.services, b.settings.bulletins[kNewUserBull], options);
  EXPECT_EQ(b.File("NEWU.BBS"), "old");
  EXPECT_FALSE(b.Has("NEWU.CLR"));
  EXPECT_EQ(b.log.lines, std::vector<std::string>{"Updating the Mono Bulletin NEWU.BBS"});
  EXPECT_EQ(b.services.written, 0);
}

TEST(BulletinWriter, MissingDisplayFolderEndsTheRunNamingTheFileAndItsSettings) {
  BulletinRig b;
  const BulletinPair files{"\\NOWHERE\\STATS.BBS", "\\NOWHERE\\STATS.CLR", "STATS_BULL"};
  try {
    WriteSample(b.services, files, {});
    FAIL() << "no error";
  } catch (const RunError& e) {
    EXPECT_EQ(e.Path(), files.plain);
    EXPECT_NE(e.Reason().find("; check DISPLAY_DIR and STATS_BULL in KALOSCOP.CFG"), std::string::npos) << e.what();
  }
}

// A pass that stops half way, by a stop of the run's own or a full disk,
// leaves the file it was writing as it was and no temporary file; a pass
// that was finished before keeps its new file.
TEST(BulletinWriter, StoppedPassLeavesTheOldFileAndNoTemporaryFile) {
  struct Case {
    const char* what;
    bool throwInPlainPass;
    bool diskFullInColorPass;
    const char* plainAfter;
  } cases[] = {
      {"stopped in the plain pass", true, false, "old plain"},
      {"disk full in the colour pass", false, true, "first\r\n**\r\n\r\n"},
  };
  for (const Case& c : cases) {
    BulletinRig b;
    b.Name(kStatsBull, "STATS");
    b.fs.SetFile("STATS.BBS", "old plain");
    b.fs.SetFile("STATS.CLR", "old colour");
    testing::FaultyFileSystem faulty(b.fs);
    BulletinServices services{faulty, b.console, b.colors};
    // The plain file's 13 bytes fit, the colour file's do not.
    if (c.diskFullInColorPass) faulty.DiskFullAfter(20);
    PassOptions options;
    options.bars = true;
    try {
      BulletinWriter(services, b.settings.bulletins[kStatsBull]).Write(options, [&](BulletinWriter& w) {
        w.Line("first");
        if (c.throwInPlainPass) throw std::runtime_error("stop");
        w.Line(w.DrawColor() + w.BarChar() + w.BarChar());
        w.Line("");
      });
      ADD_FAILURE() << c.what << ": no stop";
    } catch (const std::exception&) {
    }
    EXPECT_EQ(b.File("STATS.BBS"), c.plainAfter) << c.what;
    EXPECT_EQ(b.File("STATS.CLR"), "old colour") << c.what;
    EXPECT_EQ(b.fs.Files().size(), 2u) << c.what;
  }
}

}  // namespace
}  // namespace kalo
