// KALOHIST.CSV: a month's figures worked out from its counters and its
// callers, the line of a month and back, and appending a month.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_bytes.h"
#include "files/history_file.h"
#include "testing/memory_file_system.h"
#include "text/coding.h"

namespace kalo {
namespace {

using testing::Dos;

UserRecord User(const std::string& name, int calls, float minutes) {
  UserRecord r{};
  SetTextField(r.userName, name);
  r.calls = static_cast<int16_t>(calls);
  r.minutesOnline = minutes;
  return r;
}

UserTable Users(const std::vector<UserRecord>& records) {
  UserTable t;
  t.slots.insert(t.slots.end(), records.begin(), records.end());
  return t;
}

// June 1993 (the 1st a Tuesday): 14 calls, the busiest hour 21:00, the
// busiest weekday slot 2 (days 2, 9, 16 ...: Wednesdays).
MonthlyState June() {
  MonthlyState s;
  EventCounts& ec = s.EventCounters;
  ec[Event::Calls] = 14, ec[Event::NewUsers] = 3, ec[Event::FilesDownloaded] = 9;
  ec[Event::FilesUploaded] = 2, ec[Event::SysopUploads] = 1;
  ec[Event::PublicMessages] = 4, ec[Event::PrivateMessages] = 2, ec[Event::CommentsToSysop] = 1;
  ec[Event::MessagesDeleted] = 50;  // not a message left
  ec[Event::DoorsEntered] = 6, ec[Event::MainBulletinsRead] = 5, ec[Event::DoorBulletinsRead] = 2;
  s.HourlyCalls[9] = 4, s.HourlyCalls[21] = 6, s.HourlyCalls[22] = 4;
  s.WeekdayCalls[1] = 3, s.WeekdayCalls[2] = 5, s.WeekdayCalls[5] = 5, s.WeekdayCalls[7] = 1;
  s.WeekdayCalls[0] = 99;  // the daily average, no day
  s.BaudCalls[0] = 2, s.BaudCalls[3] = 7, s.BaudCalls[8] = 4, s.BaudCalls[9] = 1;
  s.PeriodStartDate = 930601;
  return s;
}

TEST(HistoryFile, AMonthsFiguresAreItsBulletinsFigures) {
  // Two callers tie on calls and two on minutes: the name first in order
  // is the top one, whatever the file's order.
  const UserTable users = Users({User("PETE BROWN ", 5, 42), User("ANN LEE ", 5, 90), User("ZOE KING", 4, 90)});
  const MonthFigures f = FiguresOfMonth(June(), users, 1993, 6, 1900);
  EXPECT_EQ(HistoryLine(f),
            "1993-06,14,3,3,3.7,9,3,7,6,5,2,21,WED,2,0,0,7,0,0,0,0,4,1,ANN LEE,5,ANN LEE,1.5");
  // 222 minutes are 3.7 hours; 42 minutes alone would show as .6, as the
  // bulletins cut them.
  EXPECT_EQ(FiguresOfMonth(June(), Users({User("PETE BROWN", 1, 42)}), 1993, 6, 1900).hours, ".6");
}

TEST(HistoryFile, AMonthWithoutCallsOrCallers) {
  const MonthFigures f = FiguresOfMonth(MonthlyState{}, UserTable{}, 2001, 2, 2000);
  EXPECT_EQ(HistoryLine(f), "2001-02,0,0,0,0.0,0,0,0,0,0,0,,,0,0,0,0,0,0,0,0,0,0,,0,,0.0");
}

TEST(HistoryFile, LinesAreReadBackByColumnName) {
  MonthFigures f = FiguresOfMonth(June(), Users({User("SMITH, \"JR\" J\x81RGEN", 3, 61)}), 1993, 6, 1900);
  const std::string line = HistoryLine(f);
  // Plain ASCII: the name's comma and quotes are quoted, its code page 437
  // letter is a "?".
  EXPECT_NE(line.find(",\"SMITH, \"\"JR\"\" J?RGEN\",3,"), std::string::npos) << line;

  std::vector<MonthFigures> read = ParseHistory({HistoryHeader(), line, "not a month,1,2", "", "1993-13,5"});
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(HistoryLine(read[0]), line);
  EXPECT_EQ(read[0].topCaller, "SMITH, \"JR\" J?RGEN");

  // A file whose columns come in another order, with one this program does
  // not know and without some: each value goes by its name.
  read = ParseHistory({"calls,month,remark,hours", "7,1994-01,\"a, b\",2.5"});
  ASSERT_EQ(read.size(), 0u);  // a line must begin with its month
  read = ParseHistory({"month,remark,hours,calls", "1994-01,\"a, b\",2.5,7"});
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].year, 1994);
  EXPECT_EQ(read[0].month, 1);
  EXPECT_EQ(read[0].calls, 7);
  EXPECT_EQ(read[0].hours, "2.5");
  EXPECT_EQ(read[0].newUsers, 0);
}

TEST(HistoryFile, AppendingAMonth) {
  MonthFigures jan;
  jan.year = 1994, jan.month = 1, jan.calls = 11;
  MonthFigures feb = jan;
  feb.month = 2;

  MemoryFileSystem fs;
  AppendMonthHistory(fs, jan);  // no file: the names first
  AppendMonthHistory(fs, feb);
  const std::string janLine = HistoryLine(jan), febLine = HistoryLine(feb);
  EXPECT_EQ(*fs.Find(kHistoryFile), Dos({HistoryHeader(), janLine, febLine}));

  // An empty file gets the names; a last line an editor saved without its
  // line end gets one before the month.
  fs.SetFile(kHistoryFile, "");
  AppendMonthHistory(fs, jan);
  EXPECT_EQ(*fs.Find(kHistoryFile), Dos({HistoryHeader(), janLine}));
  fs.SetFile(kHistoryFile, HistoryHeader() + "\r\n" + janLine);
  AppendMonthHistory(fs, feb);
  EXPECT_EQ(*fs.Find(kHistoryFile), Dos({HistoryHeader(), janLine, febLine}));
  EXPECT_EQ(ReadHistory(fs).size(), 2u);
}

TEST(HistoryFile, HoursInTenths) {
  struct Case {
    const char* text;
    int64_t tenths;
    const char* back;
  } cases[] = {{"0.0", 0, "0.0"}, {".5", 5, ".5"}, {"1.0", 10, "1.0"}, {"123.4", 1234, "123.4"},
               {"7", 70, "7.0"}, {" 2.5 ", 25, "2.5"}, {"", 0, "0.0"}, {"x", 0, "0.0"}};
  for (const Case& c : cases) {
    EXPECT_EQ(HoursTenths(c.text), c.tenths) << c.text;
    EXPECT_EQ(TenthsText(c.tenths), c.back) << c.text;
  }
}

}  // namespace
}  // namespace kalo
