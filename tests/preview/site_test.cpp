// The board's site: its figures read from the board's files, stats.json
// and the page.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/history_file.h"
#include "files/user_file.h"
#include "files/download_logs.h"
#include "preview/board_figures.h"
#include "preview/site_page.h"
#include "preview/stats_json.h"
#include "testing/dos_text.h"
#include "testing/memory_file_system.h"
#include "text/coding.h"

namespace kalo::preview {
namespace {

using testing::Dos;

// Builds one encoded record for KALOUSER.LOG. Fields not set here stay zero from r{}, and Board
// joins the results end to end, so no separator is added.
std::string User(const std::string& name, int calls, float minutes) {
  UserRecord r{};
  SetTextField(r.userName, name);
  r.calls = static_cast<int16_t>(calls);
  r.minutesOnline = minutes;
  return EncodeUserRecord(r);
}

// The download counterpart of User(): Board joins two of these to make up KALODN01.LOG.
std::string Download(const std::string& name, int times) {
  DownloadEntry e{};
  SetTextField(e.fileName, name);
  e.timesDownloaded = static_cast<int16_t>(times);
  return EncodeDownloadRecord(e);
}

// June 1993 so far (the 1st a Tuesday) on a board with two finished months.
struct Board {
  // Each test makes its own Board, so nothing a test changes here reaches another one.
  MemoryFileSystem fs;
  Board() {
    // The name holds <, >, & and quotes so that both JSON and HTML escaping are put to work.
    // DISPLAY_DIR has no closing backslash; the figures are expected to add it.
    fs.SetFile("KALOSCOP.CFG", Dos({"BBSNAME=The <Pit> & \"Co\"", "CALLERS_LOG=CALLERS.LOG", "DISPLAY_DIR=DISPLAY"}));
    // The numbers agree with each other: the weekday counts 4+1+2+5 and the hour counts 3+9 both
    // give the 12 calls of the month. Change one and the others must follow.
    fs.SetFile("KALOSCOP.DAT",
               Dos({" 120, 120", " 930601, 905, 14", " 930614, 0", " 2, 0, 0, 9, 0, 1, 0, 0, 0, 0, 0",
                    " 0, 4, 1, 0, 0, 2, 0, 5", " 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0",
                    " 12, 7, 2, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0",
                    " 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0",
                    " 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0"}));
    // As the last run left it: ranked by calls, equals in the file's order.
    fs.SetFile("KALOUSER.LOG", User("ZOE KING ", 5, 95) + User("O\"BRIEN \\ J\x81RGEN ", 5, 30) +
                                   User("ANN LEE ", 2, 7) + User("NOBODY ", 0, 0));
    // The counts 2 and 1 add up to the 3 downloads that the history line and stats.json show.
    fs.SetFile("KALODN01.LOG", Download("TETRIS.ZIP", 2) + Download("DOOM.ZIP", 1));
    fs.SetFile("KALOHIST.CSV", Dos({"month,calls,hours", "1993-04,40,1.5", "1993-05,55,.5"}));
  }
};

TEST(Site, FiguresOfTheMonthSoFar) {
  Board b;
  // The run is a day after the last call, so today and lastCall cannot be mistaken for one
  // another.
  const BoardFigures f = ReadBoardFigures(b.fs, ReadRunDate("06-15-1993"));
  EXPECT_EQ(f.today, "1993-06-15");
  EXPECT_EQ(f.displayDir, "DISPLAY\\");
  EXPECT_EQ(f.firstCall, "1993-06-01");
  EXPECT_EQ(f.lastCall, "1993-06-14");
  // Hours are summed from the user records and cut, not rounded: 95+30+7 minutes are 132, or 2.2
  // hours, and ZOE KING's 95 minutes are 1.58, shown as 1.5. Of two callers with 5 calls this line
  // names the later one, while topCallers keeps the file's order. The code page 437 letter turns
  // into a question mark here.
  EXPECT_EQ(HistoryLine(f.month),
            "1993-06,12,4,2,2.2,3,0,1,0,0,0,20,MON,2,0,0,9,0,1,0,0,0,0,\"O\"\"BRIEN \\ J?RGEN\",5,ZOE KING,1.5");
  // Slot 1 (days 1, 8 ...) is Tuesday's: Sunday first, the days are slots
  // 6, 7, 1 ... 5.
  const int64_t weekdays[7] = {0, 5, 4, 1, 0, 0, 2};
  for (int d = 0; d < 7; ++d) EXPECT_EQ(f.callsByWeekday[d], weekdays[d]) << kWeekdays[d];
  // ASSERT, not EXPECT, because the lines below index the list. NOBODY, with 0 calls, is left out
  // of the four records.
  ASSERT_EQ(f.topCallers.size(), 3u);  // those with calls
  EXPECT_EQ(f.topCallers[0].name, "ZOE KING");
  // The name is still in the board's code page here; turning it into UTF-8 is left to the JSON and
  // the page.
  EXPECT_EQ(f.topCallers[1].name, "O\"BRIEN \\ J\x81RGEN");
  // 7 minutes are 0.116 hours, cut to one digit and written without a leading zero.
  EXPECT_EQ(f.topCallers[2].hours, ".1");
  ASSERT_EQ(f.topDownloads.size(), 2u);
  EXPECT_EQ(f.topDownloads[0].file, "TETRIS.ZIP");
  ASSERT_EQ(f.history.size(), 2u);
  EXPECT_EQ(f.history[1].calls, 55);

  // Before the month's first call: today's month, nothing counted.
  MemoryFileSystem empty;
  // Only the configuration exists, so the data, user and history files are all missing; the
  // reading must still succeed and take its month from the run date.
  empty.SetFile("KALOSCOP.CFG", "CALLERS_LOG=CALLERS.LOG\r\n");
  const BoardFigures none = ReadBoardFigures(empty, ReadRunDate("07-01-1993"));
  EXPECT_EQ(none.month.year, 1993);
  EXPECT_EQ(none.month.month, 7);
  EXPECT_EQ(none.firstCall, "");
  EXPECT_TRUE(none.topCallers.empty());
  EXPECT_TRUE(none.history.empty());
}

TEST(Site, StatsJson) {
  Board b;
  // The text is checked by fragments, so other fields may be added freely. Fragments that span a
  // line end also fix the order and the indentation of neighbouring fields.
  const std::string json = StatsJson(ReadBoardFigures(b.fs, ReadRunDate("06-15-1993")));
  for (const char* part : {
           "\"schema\": \"kaloscope-stats\",\n  \"version\": 1,\n",
           "\"board\": \"THE <PIT> & \\\"CO\\\"\"",
           "\"first_call\": \"1993-06-01\"",
           "\"hours\": 2.2,",
           "\"busiest_hour\": 20,",
           "\"files_downloaded\": 3,",
           "\"calls_by_hour\": [0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0],",
           "\"SUN\": 0,",
           // JSON's escapes, and the code page 437 letter in UTF-8.
           "{\"name\": \"O\\\"BRIEN \\\\ J\u00FCRGEN\", \"calls\": 5, \"hours\": 0.5}",
           "{\"file\": \"TETRIS.ZIP\", \"downloads\": 2}",
           "\"month\": \"1993-05\",\n      \"calls\": 55,",
           "\"top_hours_caller_hours\": 0.0\n",
       }) {
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
  }
}

TEST(Site, ThePageIsStaticAndShowsTheFigures) {
  Board b;
  const std::string page = SitePage(ReadBoardFigures(b.fs, ReadRunDate("06-15-1993")),
                                    {{"Overall Statistics", "STATS.CLR", "STATS.html"}, {"A&B", "A B.CLR", "A B.html"}});
  // Nothing runs and nothing is fetched: no script, no link or source
  // elsewhere, the charts drawn in the page.
  for (const char* absent : {"<script", "src=", "http:", "https:", "<link", "url(", "@import"}) {
    // This also rules out an xmlns attribute naming an http: address, so the inline svg elements
    // have to do without one.
    EXPECT_EQ(page.find(absent), std::string::npos) << absent;
  }
  EXPECT_NE(page.find("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"), std::string::npos);
  size_t charts = 0;
  // The step past each match keeps find from returning the same one forever. The blank after
  // "<svg" limits the count to opening tags with attributes.
  for (size_t at = 0; (at = page.find("<svg ", at)) != std::string::npos; ++at) ++charts;
  EXPECT_EQ(charts, 3u);
  for (const char* shown : {
           "<h1>THE &lt;PIT&gt; &amp; &quot;CO&quot;</h1>",
           "<title>May 1993: 55 calls</title>",
           "<title>June 1993 so far: 12 calls</title>",
           "<title>20:00: 9 calls</title>",
           "<title>Sunday: 0 calls</title>",
           "<td class=\"name\">O&quot;BRIEN \\ J\u00FCRGEN</td>",
           "<dt>Busiest day</dt><dd>Monday</dd>",
           "<dt>Hours on line</dt><dd>2.2</dd>",
           "<a href=\"A%20B.html\">A&amp;B</a>",
           "<a href=\"stats.json\">",
       }) {
    EXPECT_NE(page.find(shown), std::string::npos) << shown;
  }
}

TEST(Site, BarsAreScaledToTheLargest) {
  const std::string chart = BarChart("c", {{"a", "", 50, false}, {"b", "", 100, true}, {"", "", 0, false}}, true);
  // 116 units of height for the largest, half for half of it, none for 0.
  EXPECT_NE(chart.find("class=\"bar\" x=\"21.6\" y=\"74\" width=\"82.1\" height=\"58\""), std::string::npos) << chart;
  // Both bars stand on the line y = 132: 74+58 for the half bar and 16+116 for the full one. Bars
  // start 117.3 apart, and each is 70 percent of that wide.
  EXPECT_NE(chart.find("class=\"marked\" x=\"138.9\" y=\"16\" width=\"82.1\" height=\"116\""), std::string::npos);
  // A value of 0 still gets its rectangle, only with no height.
  EXPECT_NE(chart.find("height=\"0\""), std::string::npos);
  EXPECT_NE(chart.find(">100</text>"), std::string::npos);
}

}  // namespace
}  // namespace kalo::preview
