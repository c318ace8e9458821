// Splitting the callers log at the first call of a new month: NEW.LOG.

#include <gtest/gtest.h>

#include "scan/rollover.h"
#include "scan_rig.h"

namespace kalo {
namespace {

using testing::Dos;

// NEW.LOG of a new month's first call whose logon line is `logon`, handed
// the lines of `rest` as they stand, as the scan hands it the rest of the
// callers log.
struct Rollover : testing::ScanRig {
  std::string Go(const std::string& logon, float callNumber, const std::string& rest) {
    fs.SetFile("REST.LOG", rest);
    LineReader lines(fs.OpenRead("REST.LOG"));
    console.ClearTextArea();
    NewMonthLog out(fs, console, logon, callNumber);
    for (std::string_view raw; lines.ReadLineView(raw);) out.Line(raw);
    out.Close();
    const std::string* written = fs.Find("NEW.LOG");
    return written ? *written : "<no NEW.LOG>";
  }
};

const char* const kLogon = "JOHN SMITH called at 08:15:02 on 02-01-93 at 2400 Baud.";

TEST(Rollover, NewLogKeepsEveryLineWholeWithTheCallLayout) {
  Rollover r;
  std::string rest =
      "  Read Bulletin #3\r\n"
      "Download: \"GAME.ZIP\", 2400 bps, 233 cps, \"done\" ok  \r\n"  // commas and quotes
      "\r\n"                                                        // an empty line
      "JOHN SMITH off at 08:40:10\r\n"
      "------------------------------------\r\n"
      "CALLER #  124\n"  // a line end without CR
      "------ logon line that looks like a separator\r\n"
      "   caller # 125 in another case\r\n"
      "MARY JONES called at 09:00:00 on 02-01-93 at 14400 Baud.\r\n"
      "Tab\there stays";  // no line end at all
  EXPECT_EQ(r.Go(kLogon, 123, rest),
            Dos({">>> This callers log was started at 08:15 on 02-01-93. <<<",
                 "CALLER # 123",
                 "   JOHN SMITH called at 08:15:02 on 02-01-93 at 2400 Baud.",
                 "        Read Bulletin #3",
                 "        Download: \"GAME.ZIP\", 2400 bps, 233 cps, \"done\" ok  ",
                 "        ",
                 "        JOHN SMITH off at 08:40:10",
                 "------------------------------------",
                 "CALLER #  124",
                 "   ------ logon line that looks like a separator",
                 "caller # 125 in another case",
                 "   MARY JONES called at 09:00:00 on 02-01-93 at 14400 Baud.",
                 "        Tab\there stays"}));
  // One dot per call record copied, after the notice.
  EXPECT_EQ(r.console.RowText(11).substr(0, 25), "Starting New Callers Log ");
  EXPECT_EQ(r.console.RowText(13).substr(0, 3), ".. ");
  EXPECT_EQ(r.console.CursorRow(), 14);
}

TEST(Rollover, HeaderFindsTimeAndDateByTheirLandmarks) {
  struct Case {
    const char* logon;
    const char* header;
  } cases[] = {
      // Names holding "at" and "on" do not mislead the header.
      {"Jonathan Batson called at 23:59:58 on 03-31-93 at 9600 Baud.",
       ">>> This callers log was started at 23:59 on 03-31-93. <<<"},
      {"Kato Ono called at 00:01:00 on 01-01-94 Local.",
       ">>> This callers log was started at 00:01 on 01-01-94. <<<"},
      // Without " at " and " on " the columns count from the line's start.
      {"ABCDEFGHIJKLMNOP", ">>> This callers log was started at DEFGH on DEFGHIJK. <<<"},
  };
  for (const Case& c : cases) {
    Rollover r;
    EXPECT_EQ(r.Go(c.logon, 5000, ""),
              Dos({c.header, "CALLER # 5000", std::string("   ") + c.logon}))
        << c.logon;
  }
}

TEST(Rollover, LargeCallNumberIsWrittenWithAllItsDigits) {
  Rollover r;
  EXPECT_EQ(r.Go(kLogon, 12345678, ""),
            Dos({">>> This callers log was started at 08:15 on 02-01-93. <<<", "CALLER # 12345678",
                 std::string("   ") + kLogon}));
}

TEST(Rollover, NewLogIsEmptiedFirst) {
  Rollover r;
  r.fs.SetFile("NEW.LOG", "left from an earlier month\r\nand more\r\n");
  EXPECT_EQ(r.Go(kLogon, 7, "Logoff\r\n"),
            Dos({">>> This callers log was started at 08:15 on 02-01-93. <<<", "CALLER # 7",
                 std::string("   ") + kLogon, "        Logoff"}));
}

}  // namespace
}  // namespace kalo
