// The event lines of a call: counters, the caller's counts, the door,
// bulletin and download tables, the operator lists and the colours.

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "callerlog/classifier.h"
#include "text/coding.h"
#include "scan_rig.h"
#include "test_support.h"

namespace kalo::testing {
namespace {

// A call of John Smith on 06-01-93; `rest` is what the log holds after
// the line being classified.
struct ClassifyRig : ScanRig {
  explicit ClassifyRig(const std::string& rest = "") {
    fs.SetFile("CALLERS.LOG", rest);
    log = std::make_unique<LineReader>(fs.OpenRead("CALLERS.LOG"));
    uploads = fs.OpenWrite("KALOUPLD.LST", WriteMode::Append);
    scan = std::make_unique<ScanState>(*log, *uploads);
    scan->CurrentUserName = "John Smith ";
    scan->CallDateText = "06-01-93";
  }
  int Classify(const std::string& line) {
    scan->LogLine = line;
    return ClassifyEvent(run, *scan);
  }
  // The same with the line's facts known beforehand, as the scan has them.
  int ClassifyKnowing(const std::string& line) {
    scan->LogLine = line;
    return ClassifyEvent(run, *scan, LogLineFacts::Of(line, LogLineFacts()));
  }
  float Counter(int i) const { return run.state.EventCounters[i]; }
  float CounterTotal() const {
    return std::accumulate(std::begin(run.state.EventCounters), std::end(run.state.EventCounters), 0.0f);
  }
  std::string Name(int downloadSlot) const {
    return std::string(run.downloads.table[static_cast<size_t>(downloadSlot)].fileName, 12);
  }
  int Times(int downloadSlot) const {
    return run.downloads.table[static_cast<size_t>(downloadSlot)].timesDownloaded;
  }
  std::string Door(int slot) const {
    return std::string(run.doors[static_cast<size_t>(slot)].doorName, 8);
  }
  int Entered(int slot) const { return run.doors[static_cast<size_t>(slot)].timesEntered; }

  std::unique_ptr<LineReader> log;
  std::unique_ptr<WriteStream> uploads;
  std::unique_ptr<ScanState> scan;
};

TEST(Classifier, EveryRuleCountsItsIndexAndGivesItsColour) {
  using Count = int16_t UserRecord::*;
  struct Case {
    const char* line;
    int color;
    int index;   // 0: no counter
    Count user;  // nullptr: no count of the caller
  };
  const Case cases[] = {
      {"ANSI Color Graphics enabled", 26, 2, nullptr},
      {"NEW USER", 4, 3, nullptr},
      {"Non-Public message to Bob", 8, 4, nullptr},
      {"Private message to Bob", 8, 4, nullptr},
      {"Public message to ALL", 7, 5, &UserRecord::messagesLeft},
      {"Public Message to ALL", 7, 5, &UserRecord::messagesLeft},
      {"Comment to Sysop", 5, 6, &UserRecord::messagesLeft},
      {"Message deleted #12", 6, 7, nullptr},
      {"Requested chat", 9, 8, nullptr},
      {"Joe Bloggs added to BBS list", 5, 9, nullptr},
      {"Bulletin #   3 read at 10:00", 11, 10, &UserRecord::mainBulletinsRead},
      {"Door Bulletin #   2 read at 10:00", 10, 11, &UserRecord::doorBulletinsRead},
      {"Executed Door TW2002 at 10:00", 3, 12, &UserRecord::doorsEntered},
      {"Improper return to BBS", 3, 13, nullptr},
      {"Downloaded TETRIS.ZIP 1000 bytes", 15, 14, &UserRecord::filesDownloaded},
      {"External file transfer", 12, 17, nullptr},
      {"Batch transfer ended", 11, 18, nullptr},
      {"No activity, logged off", 3, 19, nullptr},
      {"Incorrect password", 13, 20, nullptr},
      {"Changed password", 12, 21, nullptr},
      {"Changed phone number", 11, 22, nullptr},
      {"Special message read", 13, 23, nullptr},
      {"EXTENSION run", 11, 24, &UserRecord::extensionsUsed},
      {"SFEXTEND run", 11, 24, &UserRecord::extensionsUsed},
      {"NO CARRIER", 2, 0, nullptr},
      {"SFCALLOG.DAT updated", 7, 0, nullptr},
      {"Password attempt", 7, 0, nullptr},
      {"public message to ALL", 0, 0, nullptr},  // prefixes are case-sensitive
      {"Something else", 0, 0, nullptr},
      {"Short", 0, 0, nullptr},
      {"", 0, 0, nullptr},
  };
  const Count counts[] = {&UserRecord::filesUploaded,   &UserRecord::filesDownloaded,
                          &UserRecord::messagesLeft,    &UserRecord::doorBulletinsRead,
                          &UserRecord::mainBulletinsRead, &UserRecord::doorsEntered,
                          &UserRecord::extensionsUsed};
  for (const Case& c : cases) {
    ClassifyRig rig;
    EXPECT_EQ(rig.Classify(c.line), c.color) << c.line;
    EXPECT_EQ(rig.CounterTotal(), c.index ? 1 : 0) << c.line;
    if (c.index) {
      EXPECT_EQ(rig.Counter(c.index), 1) << c.line;
    }
    for (Count k : counts) EXPECT_EQ(rig.scan->current.*k, k == c.user ? 1 : 0) << c.line;
  }
}

TEST(Classifier, NetMailAndAddedToBbsCountTwice) {
  struct Case {
    const char* line;
    int color;
    int first, second;
  };
  const Case cases[] = {
      {"Private message to Bob via net-mail", 8, 4, 25},
      {"Public message to ALL (NET-MAIL)", 7, 5, 25},
      {"Non-Public message, Net-Mail", 8, 4, 25},
      {"Comment to Sysop about NET-MAIL", 5, 6, 0},
      {"Comment from Joe added to BBS list", 5, 6, 9},
  };
  for (const Case& c : cases) {
    ClassifyRig rig;
    EXPECT_EQ(rig.Classify(c.line), c.color) << c.line;
    EXPECT_EQ(rig.Counter(c.first), 1) << c.line;
    if (c.second) {
      EXPECT_EQ(rig.Counter(c.second), 1) << c.line;
    }
    EXPECT_EQ(rig.CounterTotal(), c.second ? 2 : 1) << c.line;
  }
}

TEST(Classifier, NewUserAndNoActivityLists) {
  ClassifyRig rig;
  rig.Classify("NEW USER");
  rig.Classify("No activity");
  rig.scan->CurrentUserName = " ";  // after the caller's name line
  rig.Classify("No activity");
  EXPECT_EQ(rig.File("KALONEWU.LST"), Dos({"[ ] John Smith is a new user as of 06-01-93"}));
  EXPECT_EQ(rig.File("KALOTOUT.LST"),
            Dos({"John Smith Fell asleep at the keyboard on 06-01-93",
                 "UNKNOWN Fell asleep at the keyboard on 06-01-93"}));
  EXPECT_EQ(rig.Counter(19), 2);
}

TEST(Classifier, UploadTakesTheNextRawLineAsItsDescription) {
  ClassifyRig rig(Dos({"   A game of falling blocks  ", "Changed password"}));
  EXPECT_EQ(rig.Classify("Uploaded TETRIS.ZIP 12345 bytes"), 13);
  EXPECT_EQ(rig.scan->LogLine, "   A game of falling blocks  ");
  EXPECT_EQ(rig.Counter(15), 1);
  EXPECT_EQ(rig.scan->current.filesUploaded, 1);
  // The upload line itself is shown (once the waiting lines are written),
  // yellow, from column 7, though the line it keeps is the description.
  rig.scan->shown.Flush(rig.console);
  EXPECT_EQ(rig.Row(10, 7), "Uploaded TETRIS.ZIP 12345 bytes");
  EXPECT_EQ(rig.console.At(10, 7).attr, 14);

  // A description that begins like a known line is still tested by the
  // twelve-character rules.
  EXPECT_EQ(rig.Classify("Uploaded LONGERNAME12.ZIP"), 12);
  EXPECT_EQ(rig.scan->LogLine, "Changed password");
  EXPECT_EQ(rig.Counter(21), 1);

  // The last line of the log: nothing follows, the upload line stays.
  EXPECT_EQ(rig.Classify("Uploaded LAST.ZIP 1 bytes"), 13);
  EXPECT_EQ(rig.scan->LogLine, "Uploaded LAST.ZIP 1 bytes");

  rig.uploads->Close();
  EXPECT_EQ(rig.File("KALOUPLD.LST"),
            Dos({"TETRIS.ZIP      Uploaded By John Smith  On 06-01-93",
                 "LONGERNAME12.ZIP Uploaded By John Smith  On 06-01-93",
                 "LAST.ZIP        Uploaded By John Smith  On 06-01-93"}));
}

TEST(Classifier, SysopUpload) {
  ClassifyRig rig(Dos({"  The new release", "Described"}));
  EXPECT_EQ(rig.Classify("UPLOADED NEWFILE.ZIP FOR ALL USERS"), 28);
  EXPECT_EQ(rig.scan->LogLine, "  The new release");
  rig.scan->shown.Flush(rig.console);
  EXPECT_EQ(rig.Row(10, 7), "UPLOADED NEWFILE.ZIP FOR ALL USERS");
  EXPECT_EQ(rig.console.At(10, 7).attr, 14);
  EXPECT_EQ(rig.Classify("UPLOADED WITHOUT THE WORD"), 28);  // no "FOR": empty name
  EXPECT_EQ(rig.Counter(16), 2);
  EXPECT_EQ(rig.scan->current.filesUploaded, 2);
  rig.uploads->Close();
  EXPECT_EQ(rig.File("KALOUPLD.LST"),
            Dos({"NEWFILE.ZIP    SYSOP Upload By John Smith  On 06-01-93",
                 "               SYSOP Upload By John Smith  On 06-01-93"}));
}

TEST(Classifier, DownloadsAreTabledByFileName) {
  ClassifyRig rig;
  rig.run.downloads.downloadCount = 1;  // as loaded from an empty KALODN01.LOG
  for (const char* line : {"Downloaded C:\\FILES\\GAMES\\TETRIS.ZIP 12345 bytes",
                           "Downloaded TETRIS.ZIP 12345 bytes",
                           "Downloaded   TETRIS 1 bytes",  // a prefix of the tabled name
                           "Downloaded D:\\DOCS\\README.TXT 10 bytes",
                           "Downloaded NOBLANKAFTERTHENAME", "Download", "Downloaded A_VERY_LONG_NAME.ZIP 1 x"}) {
    EXPECT_EQ(rig.Classify(line), 15) << line;
  }
  EXPECT_EQ(rig.Counter(14), 7);
  EXPECT_EQ(rig.scan->current.filesDownloaded, 7);
  EXPECT_EQ(rig.run.downloads.downloadCount, 4);
  EXPECT_EQ(rig.Times(1), 0);  // the empty slot after the loaded entries
  EXPECT_EQ(rig.Name(2), "TETRIS.ZIP  ");
  EXPECT_EQ(rig.Times(2), 3);
  EXPECT_EQ(rig.Name(3), "README.TXT  ");
  EXPECT_EQ(rig.Times(3), 1);
  EXPECT_EQ(rig.Name(4), "A_VERY_LONG_");
}

TEST(Classifier, DownloadCountsTheFirstNameThatBeginsAlike) {
  ClassifyRig rig;
  DownloadTables& d = rig.run.downloads;
  SetTextField(d.table[1].fileName, "TETRIS.ZIP");
  SetTextField(d.table[2].fileName, "TETRIS.EXE");
  d.downloadCount = 3;  // slot 3 empty, as loading leaves it
  rig.Classify("Downloaded TETRIS.E 1 bytes");
  rig.Classify("Downloaded TETRIS 1 bytes");
  rig.Classify("Downloaded TET 1 bytes");
  rig.Classify("Downloaded PAC.ZIP 1 bytes");  // new: slot 4
  rig.Classify("Downloaded PAC 1 bytes");
  EXPECT_EQ(rig.Times(1), 2);
  EXPECT_EQ(rig.Times(2), 1);
  EXPECT_EQ(rig.Times(3), 0);
  EXPECT_EQ(rig.Name(4), "PAC.ZIP     ");
  EXPECT_EQ(rig.Times(4), 2);
  EXPECT_EQ(d.downloadCount, 4);
}

TEST(Classifier, DownloadTableFullAtSlot999) {
  ClassifyRig rig;
  rig.run.downloads.downloadCount = 999;
  rig.Classify("Downloaded NEW.ZIP 1 bytes");
  EXPECT_EQ(rig.run.downloads.downloadCount, 999);
  EXPECT_EQ(rig.Times(1000), 0);
  EXPECT_EQ(rig.Counter(14), 1);
}

TEST(Classifier, DoorNames) {
  ClassifyRig rig;
  SetTextField(rig.run.doors[1].doorName, "LORD");  // from a DOOR_ setting
  SetTextField(rig.run.doors[1].doorDescription, "Legend of the Red");
  const char* lines[] = {
      "Executed Door TW2002 at 12:00",       // slot 2
      "Executed Door tw2002 AT 12:30",       // same door, any case
      "Executed Door TW2002: 12:00",         // slot 3, the colon kept
      "Executed Door LORD at 13:00",         // slot 1
      "Executed Door LONGDOORNAME at 1:00",  // cut to 8: slot 4
      "Executed Door LONGDOORNAME at 2:00",  // never matches its cut form: slot 5
      "Executed Door:10 DOOR X",             // the colon before the name: ":" (slot 6)
      "Executed Door",                       // no " DOOR ": not tabled
      "Executed Door X without an end",      // neither " AT " nor ":": not tabled
  };
  for (const char* line : lines) EXPECT_EQ(rig.Classify(line), 3) << line;
  EXPECT_EQ(rig.Counter(12), 9);
  EXPECT_EQ(rig.scan->current.doorsEntered, 9);

  const std::pair<const char*, int> slots[] = {{"LORD    ", 1}, {"TW2002  ", 2}, {"TW2002: ", 1},
                                               {"LONGDOOR", 1},  {"LONGDOOR", 1}, {":       ", 1}};
  int slot = 1;
  for (auto [name, entered] : slots) {
    EXPECT_EQ(rig.Door(slot), name) << slot;
    EXPECT_EQ(rig.Entered(slot), slot == 2 ? 2 : entered) << slot;
    ++slot;
  }
  EXPECT_TRUE(FieldIsUnset(rig.run.doors[7].doorName));
  EXPECT_EQ(std::string(rig.run.doors[1].doorDescription, 17), "Legend of the Red");
}

TEST(Classifier, DoorTableFull) {
  ClassifyRig rig;
  for (int i = 1; i <= kTableCapacity; ++i) {
    SetTextField(rig.run.doors[static_cast<size_t>(i)].doorName, "D" + std::to_string(i));
  }
  rig.Classify("Executed Door NEWDOOR at 12:00");
  rig.Classify("Executed Door D1000 at 12:00");
  EXPECT_EQ(rig.Counter(12), 2);
  EXPECT_EQ(rig.Entered(1000), 1);
  int total = 0;
  for (const DoorEntry& d : rig.run.doors) total += d.timesEntered;
  EXPECT_EQ(total, 1);
}

TEST(Classifier, BulletinNumbers) {
  ClassifyRig rig;
  rig.Classify("Bulletin #   7 read at 10:00");
  rig.Classify("Door Bulletin #   7 read at 10:05");
  rig.Classify("Door Bulletin #   7 read at 10:06");
  rig.Classify("Bulletin without a time");    // number 0
  rig.Classify("Bulletin #   1234 read at 10:00");  // beyond the table: not tabled
  const BulletinEntry& seven = rig.run.bulletins[7];
  EXPECT_EQ(seven.bulletinNumber, 7);
  EXPECT_EQ(seven.mainReads, 1);
  EXPECT_EQ(seven.doorReads, 2);
  EXPECT_EQ(rig.run.bulletins[0].mainReads, 1);
  EXPECT_EQ(rig.Counter(10), 3);
  EXPECT_EQ(rig.Counter(11), 2);
  EXPECT_EQ(rig.scan->current.mainBulletinsRead, 3);
  EXPECT_EQ(rig.scan->current.doorBulletinsRead, 2);
  int reads = 0;
  for (const BulletinEntry& b : rig.run.bulletins) reads += b.mainReads + b.doorReads;
  EXPECT_EQ(reads, 4);
}

}  // namespace
}  // namespace kalo::testing

namespace kalo::testing {
namespace {

TEST(Classifier, ALinesFactsCountAsTheSearchesWould) {
  const std::vector<std::string> lines = {
      "Executed Door TW2002 at 10:01:00",
      "Executed Door lord: then",
      "Executed Door  Solar  At 1",
      "Executed Door X",
      "Executed Doo",
      "Executed Door " + std::string(1030, 'Q') + " at 1",
      "Bulletin Nbr 7 read at 10:00:00",
      "Bulletin Nbr 9read at",
      "Door Bulletin Nbr 12 read at 10:00:00",
      "Door Bulletin 3 read a",
      "Private message to SYSOP via Net-Mail at 1",
      "Public Message to ALL NET-MAIL",
      "Public message to ALL",
      "Non-Public note -net-mail-",
      "John Smith was added to BBS at 10:00:00",
      "Downloaded C:\\FILES\\GAME.ZIP at 1",
      "Uploaded NEW.ZIP at 10:00:00",
      "Executed Door AFTER at 1",
  };
  // The upload reads the line after it: an event line, whose own facts are
  // then not those of the upload line.
  const std::string rest = Dos({"Executed Door DESC at 1"});
  ClassifyRig searched(rest), known(rest);
  for (const std::string& line : lines) {
    SCOPED_TRACE(line.substr(0, 40));
    EXPECT_EQ(searched.Classify(line), known.ClassifyKnowing(line));
    EXPECT_EQ(searched.scan->LogLine, known.scan->LogLine);
    EXPECT_EQ(std::memcmp(&searched.run.state, &known.run.state, sizeof(MonthlyState)), 0);
    EXPECT_EQ(EncodeUserRecord(searched.scan->current), EncodeUserRecord(known.scan->current));
  }
  for (int slot = 1; slot <= 8; ++slot) {
    EXPECT_EQ(searched.Door(slot), known.Door(slot)) << slot;
    EXPECT_EQ(searched.Entered(slot), known.Entered(slot)) << slot;
  }
  EXPECT_EQ(searched.Door(2), "LORD:   ");
  for (size_t slot = 0; slot < searched.run.bulletins.size(); ++slot) {
    EXPECT_EQ(std::memcmp(&searched.run.bulletins[slot], &known.run.bulletins[slot], sizeof(BulletinEntry)), 0)
        << slot;
  }
  EXPECT_EQ(searched.run.bulletins[12].doorReads, 1);
  EXPECT_EQ(searched.Counter(25), 3);  // net mail
  for (const char* file : {"KALOUPLD.LST", "KALONEWU.LST"}) EXPECT_EQ(searched.File(file), known.File(file));
}

}  // namespace
}  // namespace kalo::testing
