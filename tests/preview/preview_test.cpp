// kaloscope-preview: the terminal that plays a .CLR bulletin, the HTML
// pages that show it, and the program over a folder of bulletins.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "preview/ansi_screen.h"
#include "preview/html_page.h"
#include "preview/preview.h"

namespace kalo::preview {
namespace {

namespace stdfs = std::filesystem;

// The characters of a row, code page 437.
std::string Text(const Row& row) {
  std::string s;
  // One byte is added for each cell, so a cell holding NUL is kept and the string is as long as
  // the row.
  for (const Cell& c : row) s += static_cast<char>(c.ch);
  return s;
}

// Colours are dropped here, so the tables compared through this check characters and row lengths
// alone, blanks at the end of a row included.
std::vector<std::string> Texts(const std::vector<Row>& rows) {
  std::vector<std::string> out;
  for (const Row& r : rows) out.push_back(Text(r));
  return out;
}

// Each case plays one colour sequence and an X, then reads the colours of that one cell. A colour
// without 1 is the dark shade and 1 adds the bright one: 33 is brown, #AA5500, and 1;33 is yellow,
// #FFFF55. A background code leaves the foreground at light grey, #AAAAAA.
TEST(PreviewTerminal, ColourCodesGiveThePcPalette) {
  struct Case {
    // What stands between ESC [ and the closing m.
    const char* parameters;
    const char* foreground;
    const char* background;
  } cases[] = {
      {"30", "#000000", "#000000"}, {"1;30", "#555555", "#000000"},
      {"31", "#AA0000", "#000000"}, {"1;31", "#FF5555", "#000000"},
      {"32", "#00AA00", "#000000"}, {"1;32", "#55FF55", "#000000"},
      {"33", "#AA5500", "#000000"}, {"1;33", "#FFFF55", "#000000"},
      {"34", "#0000AA", "#000000"}, {"1;34", "#5555FF", "#000000"},
      {"35", "#AA00AA", "#000000"}, {"1;35", "#FF55FF", "#000000"},
      {"36", "#00AAAA", "#000000"}, {"1;36", "#55FFFF", "#000000"},
      {"37", "#AAAAAA", "#000000"}, {"1;37", "#FFFFFF", "#000000"},
      {"40", "#AAAAAA", "#000000"}, {"41", "#AAAAAA", "#AA0000"},
      {"42", "#AAAAAA", "#00AA00"}, {"43", "#AAAAAA", "#AA5500"},
      {"44", "#AAAAAA", "#0000AA"}, {"45", "#AAAAAA", "#AA00AA"},
      {"46", "#AAAAAA", "#00AAAA"}, {"47", "#AAAAAA", "#AAAAAA"},
  };
  for (const Case& c : cases) {
    auto rows = PlayOnScreen(std::string("\x1b[") + c.parameters + "mX");
    // These two checks stop the test before rows[0][0] is read from a screen that came out empty.
    ASSERT_EQ(rows.size(), 1u) << c.parameters;
    ASSERT_EQ(Text(rows[0]), "X") << c.parameters;
    EXPECT_EQ(VgaColour(rows[0][0].foreground), c.foreground) << c.parameters;
    EXPECT_EQ(VgaColour(rows[0][0].background), c.background) << c.parameters;
  }
}

// A is bright blue, since bold was set one sequence earlier. B's list begins with 0, which ends
// bold before 32 is read, so its green is the dark one. D and E follow the two forms of reset. F
// comes after 5;7 and stays light grey on black, so blinking and reverse video have no effect.
TEST(PreviewTerminal, BoldLastsUntilAResetWhichRestoresLightGreyOnBlack) {
  // Bold set on its own brightens a colour chosen later; 0 and an empty
  // list both reset; unknown parameters change nothing.
  auto rows = PlayOnScreen("\x1b[1m\x1b[34mA\x1b[0;32;41mB\x1b[1;33;44mC\x1b[0mD\x1b[1;36;45m\x1b[mE\x1b[5;7mF");
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(Text(rows[0]), "ABCDEF");
  struct Expected {
    const char* foreground;
    const char* background;
  } expected[] = {{"#5555FF", "#000000"}, {"#00AA00", "#AA0000"}, {"#FFFF55", "#0000AA"},
                  {"#AAAAAA", "#000000"}, {"#AAAAAA", "#000000"}, {"#AAAAAA", "#000000"}};
  // The bound is the six letters checked above and the six entries of the table; a letter added to
  // the text needs an entry and a new bound.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(VgaColour(rows[0][i].foreground), expected[i].foreground) << i;
    EXPECT_EQ(VgaColour(rows[0][i].background), expected[i].background) << i;
  }
}

// CR goes to the first column and LF goes down, each without the other's effect, so LF alone
// leaves two blanks before "cd". A CR LF at the very end adds no row. The tab after "a" goes to
// offset 8, the backspace returns there after "b", and "c" takes its place, which gives seven
// blanks between "a" and "c". A sequence left out moves nothing, and one cut off by the end of the
// text shows nothing.
TEST(PreviewTerminal, ControlsAndLineEnds) {
  struct Case {
    const char* name;
    // A std::string and not a C string, because one case has a NUL inside its text and gives its
    // length of 3.
    std::string text;
    std::vector<std::string> rows;
  } cases[] = {
      {"CR LF starts a row", "ab\r\ncd\r\n", {"ab", "cd"}},
      {"CR alone writes over the row", "abc\rX", {"Xbc"}},
      {"LF alone goes down in the same column", "ab\ncd", {"ab", "  cd"}},
      {"empty lines stay", "a\r\n\r\nb", {"a", "", "b"}},
      {"clear drops what was shown and starts at the top",
       "old\r\nlines\r\n\x1b[2Jnew\r\nx",
       {"new", "x"}},
      {"clear in mid-row also goes to the top left", "abc\x1b[2Jd", {"d"}},
      {"other sequences are left out", "a\x1b[1Jb\x1b[5Cc\x1b[", {"abc"}},
      {"tab, backspace, bell", "a\tb\bc\a", {"a       c"}},
      {"Ctrl-Z ends the text", "ab\x1a\r\ncd", {"ab"}},
      {"other control bytes show as characters", std::string("\x01\x00z", 3), {std::string("\x01\x00z", 3)}},
  };
  for (const Case& c : cases) EXPECT_EQ(Texts(PlayOnScreen(c.text)), c.rows) << c.name;
}

// The cursor goes to the next row as soon as column 80 is filled and does not wait for another
// character. A CR LF after 80 characters therefore leaves the row just begun, which stays empty,
// while after 79 characters it simply ends the row. 200 characters give rows of 80, 80 and 40.
TEST(PreviewTerminal, WrapsAtColumn80) {
  const std::string full(80, 'a');
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> rows;
  } cases[] = {
      {"79 characters and CR LF", std::string(79, 'a') + "\r\nb", {std::string(79, 'a'), "b"}},
      {"the 81st character starts the next row", full + "bc", {full, "bc"}},
      {"CR LF after 80 characters leaves an empty row", full + "\r\nb", {full, "", "b"}},
      {"a long text takes as many rows as it needs", std::string(200, 'a'), {full, full, std::string(40, 'a')}},
  };
  for (const Case& c : cases) EXPECT_EQ(Texts(PlayOnScreen(c.text)), c.rows) << c.name;
  // The colours carry on into the next row.
  auto rows = PlayOnScreen("\x1b[1;37;44m" + full + "x");
  // 81 characters were played, so the x is the first cell of the second row.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(VgaColour(rows[1][0].background), "#0000AA");
}

// The text a page shows: what is between <pre> and </pre>, without tags.
std::string ShownText(const std::string& page) {
  // The 5 is the length of "<pre>". The page must hold both tags, as the positions found are used
  // directly.
  std::size_t begin = page.find("<pre>") + 5;
  std::string pre = page.substr(begin, page.find("</pre>") - begin);
  std::string text;
  bool inTag = false;
  for (char c : pre) {
    // The order of the three checks matters: "<" sets the flag before the copy and ">" clears it
    // after, so neither bracket is copied. Brackets of the bulletin itself do not confuse this,
    // since the page has them as &lt; and &gt;, which stay in that form in the result.
    if (c == '<') inTag = true;
    if (!inTag) text += c;
    if (c == '>') inTag = false;
  }
  return text;
}

TEST(PreviewPage, ShowsCodePage437AsUnicode) {
  struct Case {
    // Unsigned, so that codes above 127 keep their value and the failure message can print the
    // code as a number.
    unsigned char ch;
    const char* utf8;
  } cases[] = {{219, "\u2588"}, {205, "\u2550"}, {240, "\u2261"}, {247, "\u2248"},
               {249, "\u2219"}, {201, "\u2554"}, {218, "\u250C"}, {130, "\u00E9"}};
  for (const Case& c : cases) {
    // The brackets show that the character takes exactly one place, with nothing added or lost
    // around it. The newline expected after them is the one the page writes at the end of a row.
    std::string page = ScreenPage(PlayOnScreen(std::string("[") + static_cast<char>(c.ch) + "]"), "t");
    EXPECT_EQ(ShownText(page), std::string("[") + c.utf8 + "]\n") << int(c.ch);
  }
}

TEST(PreviewPage, EscapesWhatHtmlNeedsEscaped) {
  // The text tries to close the <pre> element and open a script; both must come out as plain
  // characters. The second argument is the page's title, which needs the same escaping.
  std::string page = ScreenPage(PlayOnScreen("a<b>&c\"d'e</pre><script>"), "x<y>&z");
  EXPECT_NE(page.find("<pre>a&lt;b&gt;&amp;c&quot;d&#39;e&lt;/pre&gt;&lt;script&gt;\n</pre>"), std::string::npos)
      << page;
  EXPECT_NE(page.find("<title>x&lt;y&gt;&amp;z</title>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);

  // An entry is the title, the bulletin's file name and the page's file name. The link needs URL
  // escapes, not just HTML ones: & becomes %26, the blank %20 and # becomes %23, as a bare # would
  // start a fragment and cut the file name short.
  std::string index = IndexPage({{"A & <B>", "A&B.CLR", "A&B #1.html"}});
  EXPECT_NE(index.find("<a href=\"A%26B%20%231.html\">A &amp; &lt;B&gt;</a>"), std::string::npos) << index;
  EXPECT_NE(index.find(">A&amp;B.CLR<"), std::string::npos);
}

TEST(PreviewPage, ColoursRunsAndLeavesTrailingBlanksOut) {
  // Blanks on black at the end of a row are left out; on another
  // background they are shown. Full blocks are drawn on their own colour,
  // so that no seams show between them.
  std::string page =
      ScreenPage(PlayOnScreen("\x1b[1;37;41m T \x1b[0m  \r\nab\x1b[1;33m \x1b[44m \x1b[0m \r\n\x1b[32;41m\xdb\xdbx"), "t");
  // In the first row the blanks around T stay, being on red, and the two after the reset go. In
  // the second, "ab" is in the default colours and gets no span; the yellow blank on black stays
  // because a blank on blue follows it, and the last one goes. In the third, the blocks get green
  // as background in place of red, which splits them from the x in the same colours.
  EXPECT_NE(page.find("<pre><span style=\"color: #FFFFFF; background: #AA0000\"> T </span>\n"
                      "ab<span style=\"color: #FFFF55\"> </span><span style=\"color: #FFFF55; background: #0000AA\"> "
                      "</span>\n"
                      "<span style=\"color: #00AA00; background: #00AA00\">\u2588\u2588</span>"
                      "<span style=\"color: #00AA00; background: #AA0000\">x</span>\n</pre>"),
            std::string::npos)
      << page;
}

TEST(PreviewPage, TitleIsTheFirstRowWithText) {
  // The first row is blank on red, and a coloured background does not count as text. The title
  // runs on through the change of colour within the row and loses the blanks at both ends.
  EXPECT_EQ(ScreenTitle(PlayOnScreen("\x1b[2J\x1b[1;37;41m   \x1b[0m\r\n\r\n\x1b[1;37;41m   Hourly \x1b[33mUsage   \x1b[0m"
                                     "\r\nnext")),
            "Hourly Usage");
  // The title is UTF-8, converted from code page 437: 0xCD is a double line and 0x82 an e with an
  // acute accent.
  EXPECT_EQ(ScreenTitle(PlayOnScreen("\xcd\xcd Caf\x82 \xcd\xcd")), "\u2550\u2550 Caf\u00E9 \u2550\u2550");
  // 0xFF is the no-break space of code page 437 and counts as a blank, so this screen has no
  // title.
  EXPECT_EQ(ScreenTitle(PlayOnScreen("\x1b[2J \r\n\xff\x1b[0m\r\n")), "");
}

// Runs the program inside the test process through RunPreview, with string streams in place of its
// output and error output. Each test works in a temporary folder of its own, named after the
// process and the test, so that tests running at the same time do not meet.
class PreviewProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = stdfs::temp_directory_path() /
              ("kaloscope-preview-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was broken off may have left a folder of the same name, and its files would be
    // counted as output.
    stdfs::remove_all(folder_);
    stdfs::create_directories(folder_);
  }
  void TearDown() override { stdfs::remove_all(folder_); }

  void Write(const std::string& name, const std::string& content) {
    // Binary keeps the CR LF line ends as given. The stream is a temporary, closed at the end of
    // the statement, so the bytes are in the file before the program runs. A folder within the
    // name must exist already, as a stream makes none.
    std::ofstream(folder_ / name, std::ios::binary) << content;
  }
  static std::string Read(const stdfs::path& path) {
    // A file that cannot be opened reads as an empty string, so a page that was not written shows
    // up as a failed search for its text.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int Run(const std::vector<std::string>& arguments) {
    // Both streams are emptied first, so what a test checks comes from its latest run alone,
    // however many it makes.
    out_.str("");
    err_.str("");
    return RunPreview(arguments, out_, err_);
  }

  stdfs::path folder_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(PreviewProgramTest, WritesAPageForEachClrFileAndAnIndex) {
  Write("STATS.CLR",
        "\x1b[2J\x1b[1;37;41m   Overall Statistics For <THE> BOARD   \x1b[0m\x1b[0m\r\n"
        "\x1b[1;33;40m Ansi Users \xdb\xdb\xdb 66% (8)\x1b[0m\r\n");
  // The extension is matched without regard to case: this file gets a page too, while the .BBS and
  // .txt files below get none.
  Write("blank.clr", "\x1b[2J\x1b[0m\r\n \r\n");
  Write("STATS.BBS", "Overall Statistics\r\n");
  Write("notes.txt", "x");
  // A folder, whatever its name ends in, is not a bulletin; the count of 2 pages below depends on
  // that.
  stdfs::create_directories(folder_ / "DIR.CLR");

  ASSERT_EQ(Run({folder_.string()}), 0) << err_.str();
  EXPECT_EQ(err_.str(), "");
  EXPECT_EQ(out_.str(), "Wrote 2 pages and index.html in " + (folder_ / "preview").string() + "\n");
  std::vector<std::string> written;
  for (const auto& e : stdfs::directory_iterator(folder_ / "preview")) written.push_back(e.path().filename().string());
  // A directory is listed in no fixed order. This sort goes by bytes, with capitals first, so
  // STATS comes before blank here, the reverse of their order in the index.
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"STATS.html", "blank.html", "index.html"}));

  std::string page = Read(folder_ / "preview" / "STATS.html");
  EXPECT_NE(page.find("<title>Overall Statistics For &lt;THE&gt; BOARD</title>"), std::string::npos);
  EXPECT_NE(page.find("<pre><span style=\"color: #FFFFFF; background: #AA0000\">   Overall Statistics For "
                      "&lt;THE&gt; BOARD   </span>\n"
                      "<span style=\"color: #FFFF55\"> Ansi Users </span>"
                      "<span style=\"color: #FFFF55; background: #FFFF55\">\u2588\u2588\u2588</span>"
                      "<span style=\"color: #FFFF55\"> 66% (8)</span>\n</pre>"),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("\x1b"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);

  // Sorted by file name without regard to case; a bulletin without text
  // is listed by its file name.
  std::string index = Read(folder_ / "preview" / "index.html");
  std::string blank = "<li><a href=\"blank.html\">blank.clr</a> <span class=\"file\">blank.clr</span></li>\n";
  std::string stats =
      "<li><a href=\"STATS.html\">Overall Statistics For &lt;THE&gt; BOARD</a> <span class=\"file\">STATS.CLR</span></li>\n";
  // Searching from the opening <ul> to the closing tag checks the order and also that the list has
  // no third entry.
  EXPECT_NE(index.find("<ul>\n" + blank + stats + "</ul>"), std::string::npos) << index;

  // The output folder can be given; a bulletin named INDEX does not take
  // the index's place.
  Write("index.CLR", "Index of bulletins\r\n");
  // Neither "out" nor "pages" exists yet, so the program has to make both levels. The page of
  // index.CLR keeps the whole file name, index.CLR.html, where STATS.CLR gives STATS.html.
  ASSERT_EQ(Run({folder_.string(), (folder_ / "out" / "pages").string()}), 0) << err_.str();
  EXPECT_TRUE(stdfs::exists(folder_ / "out" / "pages" / "STATS.html"));
  EXPECT_NE(Read(folder_ / "out" / "pages" / "index.CLR.html").find("<title>Index of bulletins</title>"),
            std::string::npos);
  EXPECT_NE(Read(folder_ / "out" / "pages" / "index.html").find("<a href=\"index.CLR.html\">Index of bulletins</a>"),
            std::string::npos);
}

// The exit code is 2 for arguments the program does not accept, among them an unknown option, and
// 1 when the arguments are in order but a folder or file fails.
TEST_F(PreviewProgramTest, ArgumentsAndErrors) {
  Write("STATS.CLR", "Stats\r\n");
  stdfs::create_directories(folder_ / "blocked" / "STATS.html");  // a folder where the page goes
  // The host's words for a folder opened as a file: "Is a directory" (on
  // Windows "Permission denied").
  errno = 0;
  ASSERT_EQ(std::fopen((folder_ / "blocked" / "STATS.html").string().c_str(), "wb"), nullptr);
  // The error number is turned into words at once, before another call can change it.
  const std::string kIsAFolder = std::string(": ") + std::strerror(errno);
  Write("file", "");
  const std::string f = folder_.string();
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string out;
    std::string err;
  } cases[] = {
      {{"--help"}, 0, "Usage: kaloscope-preview DISPLAY_FOLDER [OUTPUT_FOLDER]", ""},
      {{}, 2, "", "kaloscope-preview: expects DISPLAY_FOLDER [OUTPUT_FOLDER]"},
      {{f, f + "/o", "x"}, 2, "", "expects DISPLAY_FOLDER"},
      {{"--verbose", f}, 2, "", "expects DISPLAY_FOLDER"},
      {{""}, 2, "", "expects DISPLAY_FOLDER"},
      {{f + "/missing"}, 1, "", "cannot read the folder " + f + "/missing: No such file or directory"},
      {{f, f + "/file"}, 1, "", "cannot make the folder " + f + "/file"},
      {{f, f + "/blocked"}, 1, "", "cannot write " + (stdfs::path(f + "/blocked") / "STATS.html").string() + kIsAFolder},
  };
  for (const Case& c : cases) {
    std::string name = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(Run(c.arguments), c.exitCode) << name;
    EXPECT_NE(out_.str().find(c.out), std::string::npos) << name << ": " << out_.str();
    // A case without an expected message must leave the error output empty; for the others it is
    // enough that the words appear somewhere in it.
    if (c.err.empty()) {
      EXPECT_EQ(err_.str(), "") << name;
    } else {
      EXPECT_NE(err_.str().find(c.err), std::string::npos) << name << ": " << err_.str();
    }
  }
  // A page that cannot be written leaves the others and the index written.
  EXPECT_TRUE(stdfs::exists(folder_ / "blocked" / "index.html"));
}

// The files below a folder with their bytes.
std::map<std::string, std::string> Tree(const stdfs::path& folder) {
  // The map is sorted by name, so two trees can be compared directly. Only regular files enter it;
  // folders show just as part of a file's name.
  std::map<std::string, std::string> files;
  for (const auto& e : stdfs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // Names are relative and with forward slashes, so they are the same wherever the temporary
    // folder is and on each platform.
    files[stdfs::relative(e.path(), folder).generic_string()] = bytes.str();
  }
  return files;
}

TEST_F(PreviewProgramTest, TheSiteOfTheBoardInTheCurrentFolder) {
  stdfs::create_directories(folder_ / "board" / "DISPLAY");
  Write("board/KALOSCOP.CFG", "BBSNAME=The Pit\r\nCALLERS_LOG=CALLERS.LOG\r\nDISPLAY_DIR=DISPLAY\r\n");
  Write("board/KALOHIST.CSV", "month,calls\r\n1993-05,55\r\n");
  Write("board/DISPLAY/STATS.CLR", "\x1b[2J Overall Statistics For THE PIT\r\n");
  // The board's files as they are before the run, to be compared with the same files after it.
  const auto board = Tree(folder_ / "board");
  const stdfs::path before = stdfs::current_path();
  // The program takes the board from the current folder, which belongs to the whole process. Up to
  // the line that restores it the checks are EXPECTs, because a failed ASSERT would return from
  // the test and leave the process in a folder that TearDown removes.
  stdfs::current_path(folder_ / "board");
  const std::string site = (folder_ / "www" / "bbs").string();

  EXPECT_EQ(Run({"--site", site}), 0) << err_.str();
  EXPECT_EQ(out_.str(), "Wrote index.html, stats.json and 1 page in " + site + "\n");
  // Nothing of the board changed, nor was anything added to it (the
  // month's files it lacks are not made).
  EXPECT_EQ(Tree(folder_ / "board"), board);
  auto written = Tree(folder_ / "www" / "bbs");
  std::vector<std::string> names;
  for (const auto& [name, bytes] : written) names.push_back(name);
  // Capitals sort first in the map, hence STATS.html before index.html.
  EXPECT_EQ(names, (std::vector<std::string>{"STATS.html", "index.html", "stats.json"}));
  EXPECT_NE(written["index.html"].find("<a href=\"STATS.html\">Overall Statistics For THE PIT</a>"), std::string::npos);
  // The data row "1993-05,55" of KALOHIST.CSV, as the site's JSON gives it.
  EXPECT_NE(written["stats.json"].find("\"month\": \"1993-05\",\n      \"calls\": 55,"), std::string::npos);

  // Errors: no folder named, one that cannot be made, no board in the
  // current folder.
  Write("file", "");
  EXPECT_EQ(Run({"--site"}), 2);
  // "file" is a plain file, so no folder can be made below it.
  EXPECT_EQ(Run({"--site", (folder_ / "file" / "x").string()}), 1);
  EXPECT_NE(err_.str().find("cannot make the folder"), std::string::npos) << err_.str();
  // One level above the board, where there is no KALOSCOP.CFG; the error has to name that file.
  stdfs::current_path(folder_);
  EXPECT_EQ(Run({"--site", site}), 1);
  EXPECT_NE(err_.str().find("KALOSCOP.CFG"), std::string::npos) << err_.str();
  stdfs::current_path(before);
}

}  // namespace
}  // namespace kalo::preview
