// The event lines of a call: counters, the caller's counts, the door,
// bulletin and download tables, the operator lists and the colours.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "scan/classifier.h"
#include "scan_rig.h"
#include "text/coding.h"

namespace kalo::testing {
namespace {

// A line of a call of John Smith on 06-01-93.
struct ClassifyRig : ScanRig {
  // The order of the members matters: targets is built from caller and lists and must therefore be
  // declared after them. It refers to the rig's tables rather than copying them, so a test may
  // fill a table after construction and Classify() still sees it.
  ClassifyRig() : lists(fs), targets{state.EventCounters, caller, doors, bulletins, downloads, lists} {}
  // The line is a view on the text it was read from, which the rig keeps
  // as long as the line may be looked at.
  int Classify(const std::string& line) {
    held = line;
    // The call is put together anew for each line, so a test can change callerName between two
    // lines.
    const ClassifiedLine c = ClassifyEvent(held, CallOfLine{callerName, "06-01-93"}, targets);
    // Overwritten by each call, so it tells about the latest line only.
    describedByNextLine = c.describedByNextLine;
    return ColorNumber(c.color);
  }
  std::string held;
  bool describedByNextLine = false;
  float Counter(Event e) const { return state.EventCounters[e]; }
  // Adds up all event counters. Checked next to a single Counter(), a total of 1 proves that no
  // other event was counted along with the expected one.
  float CounterTotal() const {
    float total = 0;
    // Slots are numbered from 1, so the last one is kSlots itself.
    for (int n = 1; n <= EventCounts::kSlots; ++n) total += *state.EventCounters.Slot(n);
    return total;
  }
  // The field is a fixed 12 characters filled up with blanks, hence the explicit length and the
  // blanks in expected names such as "TETRIS.ZIP  ".
  std::string Name(int downloadSlot) const { return std::string(downloads[downloadSlot].fileName, 12); }
  int Times(int downloadSlot) const { return downloads[downloadSlot].timesDownloaded; }
  // Door names are 8 characters wide and blank-filled in the same way.
  std::string Door(int slot) const { return std::string(doors[static_cast<size_t>(slot)].doorName, 8); }
  int Entered(int slot) const { return doors[static_cast<size_t>(slot)].timesEntered; }
  // A list's file once the lists are closed, as at the end of the scan.
  std::string List(const std::string& name) {
    // The lists are closed before the file is read, so that all lines written to them are in it.
    lists.Close();
    return File(name);
  }

  // The closing blank belongs to the name and shows in the lists: it is why the upload lines have
  // two blanks before "On".
  std::string callerName = "John Smith ";
  UserRecord caller{};
  OperatorLists lists;
  EventTargets targets;
};

// Each line is run on a rig of its own and checked for its colour, its one event counter and its
// one count of the caller, and also for leaving all the others alone. Uploads have a test of their
// own further down.
TEST(Classifier, EveryRuleCountsItsEventAndGivesItsColour) {
  using Count = int16_t UserRecord::*;
  struct Case {
    const char* line;
    int color;
    // Empty for lines that are at most coloured: "Password attempt" gets colour 7, yet no counter
    // moves.
    std::optional<Event> counter;
    Count user;  // nullptr: no count of the caller
  };
  // Most rules look at the beginning of the line, but "added to BBS" is found in the middle of
  // one. The last entries are shorter than the prefixes, down to an empty line, and must simply
  // fall through to colour 0.
  const Case cases[] = {
      {"ANSI Color Graphics enabled", 26, Event::AnsiCalls, nullptr},
      {"NEW USER", 4, Event::NewUsers, nullptr},
      {"Non-Public message to Bob", 8, Event::PrivateMessages, nullptr},
      {"Private message to Bob", 8, Event::PrivateMessages, nullptr},
      {"Public message to ALL", 7, Event::PublicMessages, &UserRecord::messagesLeft},
      {"Public Message to ALL", 7, Event::PublicMessages, &UserRecord::messagesLeft},
      {"Comment to Sysop", 5, Event::CommentsToSysop, &UserRecord::messagesLeft},
      {"Message deleted #12", 6, Event::MessagesDeleted, nullptr},
      {"Requested chat", 9, Event::ChatRequests, nullptr},
      {"Joe Bloggs added to BBS list", 5, Event::BbsNumbersAdded, nullptr},
      {"Bulletin #   3 read at 10:00", 11, Event::MainBulletinsRead, &UserRecord::mainBulletinsRead},
      {"Door Bulletin #   2 read at 10:00", 10, Event::DoorBulletinsRead, &UserRecord::doorBulletinsRead},
      {"Executed Door TW2002 at 10:00", 3, Event::DoorsEntered, &UserRecord::doorsEntered},
      {"Improper return to BBS", 3, Event::DroppedCarriers, nullptr},
      {"Downloaded TETRIS.ZIP 1000 bytes", 15, Event::FilesDownloaded, &UserRecord::filesDownloaded},
      {"External file transfer", 12, Event::ExternalTransfers, nullptr},
      {"Batch transfer ended", 11, Event::BatchTransfers, nullptr},
      {"No activity, logged off", 3, Event::IdleLogoffs, nullptr},
      {"Incorrect password", 13, Event::PasswordFailures, nullptr},
      {"Changed password", 12, Event::PasswordChanges, nullptr},
      {"Changed phone number", 11, Event::PhoneChanges, nullptr},
      {"Special message read", 13, Event::SpecialMessages, nullptr},
      {"EXTENSION run", 11, Event::ExtensionsUsed, &UserRecord::extensionsUsed},
      {"SFEXTEND run", 11, Event::ExtensionsUsed, &UserRecord::extensionsUsed},
      {"NO CARRIER", 2, {}, nullptr},
      {"SFCALLOG.DAT updated", 7, {}, nullptr},
      {"Password attempt", 7, {}, nullptr},
      {"public message to ALL", 0, {}, nullptr},  // prefixes are case-sensitive
      {"Something else", 0, {}, nullptr},
      {"Short", 0, {}, nullptr},
      {"", 0, {}, nullptr},
  };
  // filesUploaded is listed although no case names it, so it has to stay 0 throughout.
  const Count counts[] = {&UserRecord::filesUploaded,   &UserRecord::filesDownloaded,
                          &UserRecord::messagesLeft,    &UserRecord::doorBulletinsRead,
                          &UserRecord::mainBulletinsRead, &UserRecord::doorsEntered,
                          &UserRecord::extensionsUsed};
  for (const Case& c : cases) {
    // A new rig for each case, since counts carried over would spoil the totals of 0 or 1.
    ClassifyRig rig;
    EXPECT_EQ(rig.Classify(c.line), c.color) << c.line;
    EXPECT_EQ(rig.CounterTotal(), c.counter ? 1 : 0) << c.line;
    if (c.counter) {
      EXPECT_EQ(rig.Counter(*c.counter), 1) << c.line;
    }
    // Checks every count in the list, so a rule that raised a second one would fail here.
    for (Count k : counts) EXPECT_EQ(rig.caller.*k, k == c.user ? 1 : 0) << c.line;
  }
}

// A line can raise a second counter while keeping the colour of its first rule. Net-mail is
// recognised in any case on private and public messages, but not on a comment to the sysop, which
// is counted once.
TEST(Classifier, NetMailAndAddedToBbsCountTwice) {
  struct Case {
    const char* line;
    int color;
    Event first;
    std::optional<Event> second;
  };
  const Case cases[] = {
      {"Private message to Bob via net-mail", 8, Event::PrivateMessages, Event::NetMail},
      {"Public message to ALL (NET-MAIL)", 7, Event::PublicMessages, Event::NetMail},
      {"Non-Public message, Net-Mail", 8, Event::PrivateMessages, Event::NetMail},
      {"Comment to Sysop about NET-MAIL", 5, Event::CommentsToSysop, {}},
      {"Comment from Joe added to BBS list", 5, Event::CommentsToSysop, Event::BbsNumbersAdded},
  };
  for (const Case& c : cases) {
    ClassifyRig rig;
    EXPECT_EQ(rig.Classify(c.line), c.color) << c.line;
    EXPECT_EQ(rig.Counter(c.first), 1) << c.line;
    if (c.second) {
      EXPECT_EQ(rig.Counter(*c.second), 1) << c.line;
    }
    // The total shows that nothing beyond the one or two named events was counted.
    EXPECT_EQ(rig.CounterTotal(), c.second ? 2 : 1) << c.line;
  }
}

TEST(Classifier, NewUserAndNoActivityLists) {
  ClassifyRig rig;
  rig.Classify("NEW USER");
  rig.Classify("No activity");
  // A blank name is written as UNKNOWN, and the logoff is counted all the same, so the counter
  // ends at 2.
  rig.callerName = " ";  // after the caller's name line
  rig.Classify("No activity");
  EXPECT_EQ(rig.List("KALONEWU.LST"), Dos({"[ ] John Smith is a new user as of 06-01-93"}));
  EXPECT_EQ(rig.List("KALOTOUT.LST"),
            Dos({"John Smith Fell asleep at the keyboard on 06-01-93",
                 "UNKNOWN Fell asleep at the keyboard on 06-01-93"}));
  EXPECT_EQ(rig.Counter(Event::IdleLogoffs), 2);
}

// The two spellings are separate rules: "Uploaded" is a caller's upload, "UPLOADED" a sysop's.
// They have their own colours, counters and list wording, but both raise the caller's
// filesUploaded, which gives 2+2=4.
TEST(Classifier, UploadsAreListedAndDescribedByTheNextLine) {
  ClassifyRig rig;
  EXPECT_EQ(rig.Classify("Uploaded TETRIS.ZIP 12345 bytes"), 13);
  EXPECT_TRUE(rig.describedByNextLine);
  // The name may run to the end of the line; unlike for downloads, no blank has to follow it.
  EXPECT_EQ(rig.Classify("Uploaded LONGERNAME12.ZIP"), 13);
  EXPECT_EQ(rig.Classify("UPLOADED NEWFILE.ZIP FOR ALL USERS"), 28);
  EXPECT_TRUE(rig.describedByNextLine);
  EXPECT_EQ(rig.Classify("UPLOADED WITHOUT THE WORD"), 28);  // no "FOR": empty name
  EXPECT_EQ(rig.Counter(Event::FilesUploaded), 2);
  EXPECT_EQ(rig.Counter(Event::SysopUploads), 2);
  EXPECT_EQ(rig.caller.filesUploaded, 4);
  // Names are filled up to 15 columns and never cut. TETRIS.ZIP gets 5 blanks and then the one
  // before "Uploaded", while the 16 characters of LONGERNAME12.ZIP push the rest of the line to
  // the right.
  EXPECT_EQ(rig.List("KALOUPLD.LST"),
            Dos({"TETRIS.ZIP      Uploaded By John Smith  On 06-01-93",
                 "LONGERNAME12.ZIP Uploaded By John Smith  On 06-01-93",
                 "NEWFILE.ZIP    SYSOP Upload By John Smith  On 06-01-93",
                 "               SYSOP Upload By John Smith  On 06-01-93"}));

  // A description is looked at by the twelve-character rules only; the
  // upload's colour stays when none matches.
  EXPECT_EQ(ColorNumber(ClassifyDescription("Changed password", LineColor::LightMagenta,
                                            CallOfLine{rig.callerName, "06-01-93"}, rig.targets)),
            12);
  EXPECT_EQ(ColorNumber(ClassifyDescription("NEW USER and more", LineColor::LightMagenta,
                                            CallOfLine{rig.callerName, "06-01-93"}, rig.targets)),
            13);
  // A description that matches a rule is counted like an event of its own. This has to be checked
  // before the next Classify(), which counts a second password change.
  EXPECT_EQ(rig.Counter(Event::PasswordChanges), 1);
  EXPECT_EQ(rig.Counter(Event::NewUsers), 0);
  // The descriptions above went past rig.Classify(), the only place that sets the flag, so an
  // ordinary line is needed to see it cleared.
  rig.Classify("Changed password");
  EXPECT_FALSE(rig.describedByNextLine);
}

// The path is dropped, the name ends at the next blank and is cut to 12 characters. All seven
// lines are counted, but the two without a name followed by a blank are not tabled, which leaves
// 3+1+1 downloads in the table.
TEST(Classifier, DownloadsAreTabledByFileName) {
  ClassifyRig rig;
  rig.downloads.Fill({}, 1);  // as loaded from an empty KALODN01.LOG
  for (const char* line : {"Downloaded C:\\FILES\\GAMES\\TETRIS.ZIP 12345 bytes",
                           "Downloaded TETRIS.ZIP 12345 bytes",
                           "Downloaded   TETRIS 1 bytes",  // a prefix of the tabled name
                           "Downloaded D:\\DOCS\\README.TXT 10 bytes",
                           "Downloaded NOBLANKAFTERTHENAME", "Download", "Downloaded A_VERY_LONG_NAME.ZIP 1 x"}) {
    EXPECT_EQ(rig.Classify(line), 15) << line;
  }
  // "Download" alone counts too, so the rule does not need the "ed".
  EXPECT_EQ(rig.Counter(Event::FilesDownloaded), 7);
  EXPECT_EQ(rig.caller.filesDownloaded, 7);
  // One slot from Fill() and three new names: TETRIS.ZIP, README.TXT and the cut long one.
  EXPECT_EQ(rig.downloads.downloadCount(), 4);
  EXPECT_EQ(rig.Times(1), 0);  // the empty slot after the loaded entries
  EXPECT_EQ(rig.Name(2), "TETRIS.ZIP  ");
  EXPECT_EQ(rig.Times(2), 3);
  EXPECT_EQ(rig.Name(3), "README.TXT  ");
  EXPECT_EQ(rig.Times(3), 1);
  EXPECT_EQ(rig.Name(4), "A_VERY_LONG_");
}

// The search goes up from slot 1 and takes the first tabled name that begins with the downloaded
// one. "TETRIS.E" passes over TETRIS.ZIP and reaches slot 2, while "TETRIS" and "TET" both stop at
// slot 1. An empty slot is no match, and a new name goes behind the last slot in use.
TEST(Classifier, DownloadCountsTheFirstNameThatBeginsAlike) {
  ClassifyRig rig;
  DownloadEntry zip{}, exe{};
  SetTextField(zip.fileName, "TETRIS.ZIP");
  SetTextField(exe.fileName, "TETRIS.EXE");
  rig.downloads.Fill({zip, exe}, 3);  // slot 3 empty, as loading leaves it
  rig.Classify("Downloaded TETRIS.E 1 bytes");
  rig.Classify("Downloaded TETRIS 1 bytes");
  rig.Classify("Downloaded TET 1 bytes");
  rig.Classify("Downloaded PAC.ZIP 1 bytes");  // new: slot 4
  // PAC.ZIP was tabled only by the line before, and is already found by its beginning.
  rig.Classify("Downloaded PAC 1 bytes");
  EXPECT_EQ(rig.Times(1), 2);
  EXPECT_EQ(rig.Times(2), 1);
  EXPECT_EQ(rig.Times(3), 0);
  EXPECT_EQ(rig.Name(4), "PAC.ZIP     ");
  EXPECT_EQ(rig.Times(4), 2);
  EXPECT_EQ(rig.downloads.downloadCount(), 4);
}

TEST(Classifier, DownloadTableFullAtSlot999) {
  ClassifyRig rig;
  // The count alone makes the table full; the slots themselves are empty.
  rig.downloads.Fill({}, 999);
  rig.Classify("Downloaded NEW.ZIP 1 bytes");
  EXPECT_EQ(rig.downloads.downloadCount(), 999);
  // Slot 1000 can be read but is not given to a new name. The download is dropped from the table
  // and still counted as an event.
  EXPECT_EQ(rig.Times(1000), 0);
  EXPECT_EQ(rig.Counter(Event::FilesDownloaded), 1);
}

// The name lies between " DOOR " and " AT ", or the first colon where there is no " AT ", and is
// compared as a whole in any case. A name that is not found takes the next unset slot.
TEST(Classifier, DoorNames) {
  ClassifyRig rig;
  SetTextField(rig.doors[1].doorName, "LORD");  // from a DOOR_ setting
  SetTextField(rig.doors[1].doorDescription, "Legend of the Red");
  // The slots are given out in the order of these lines, so moving one changes the expected
  // numbers below.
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
  // All nine lines count, although only seven of them reach the table.
  EXPECT_EQ(rig.Counter(Event::DoorsEntered), 9);
  EXPECT_EQ(rig.caller.doorsEntered, 9);

  const std::pair<const char*, int> slots[] = {{"LORD    ", 1}, {"TW2002  ", 2}, {"TW2002: ", 1},
                                               {"LONGDOOR", 1},  {"LONGDOOR", 1}, {":       ", 1}};
  int slot = 1;
  for (auto [name, entered] : slots) {
    EXPECT_EQ(rig.Door(slot), name) << slot;
    // Slot 2 holds the entries of both TW2002 and tw2002, so it expects 2 whatever the list above
    // says; the other slots take their number from there.
    EXPECT_EQ(rig.Entered(slot), slot == 2 ? 2 : entered) << slot;
    ++slot;
  }
  // The first slot after the six in use is still unset, so the two untabled lines left nothing
  // behind.
  EXPECT_TRUE(FieldIsUnset(rig.doors[7].doorName));
  // Counting an entry leaves the description from the setting as it was.
  EXPECT_EQ(std::string(rig.doors[1].doorDescription, 17), "Legend of the Red");
}

TEST(Classifier, DoorTableFull) {
  ClassifyRig rig;
  // Door slots start at 1, so the loop includes kTableCapacity and leaves index 0 alone.
  for (int i = 1; i <= kTableCapacity; ++i) {
    SetTextField(rig.doors[static_cast<size_t>(i)].doorName, "D" + std::to_string(i));
  }
  rig.Classify("Executed Door NEWDOOR at 12:00");
  // A full table is still searched up to its end: D1000 is found in slot 1000.
  rig.Classify("Executed Door D1000 at 12:00");
  EXPECT_EQ(rig.Counter(Event::DoorsEntered), 2);
  EXPECT_EQ(rig.Entered(1000), 1);
  int total = 0;
  // Summing over the whole table, index 0 included, proves that NEWDOOR was not put down to some
  // other door.
  for (const DoorEntry& d : rig.doors) total += d.timesEntered;
  EXPECT_EQ(total, 1);
}

// The bulletin number is itself the index into the table, and main and door reads of one number
// share an entry while being counted apart.
TEST(Classifier, BulletinNumbers) {
  ClassifyRig rig;
  rig.Classify("Bulletin #   7 read at 10:00");
  rig.Classify("Door Bulletin #   7 read at 10:05");
  rig.Classify("Door Bulletin #   7 read at 10:06");
  rig.Classify("Bulletin without a time");    // number 0
  // The event and the caller's count still rise, which makes 3 main reads, though only two of them
  // are in the table.
  rig.Classify("Bulletin #   1234 read at 10:00");  // beyond the table: not tabled
  const BulletinEntry& seven = rig.bulletins[7];
  EXPECT_EQ(seven.bulletinNumber, 7);
  EXPECT_EQ(seven.mainReads, 1);
  EXPECT_EQ(seven.doorReads, 2);
  EXPECT_EQ(rig.bulletins[0].mainReads, 1);
  EXPECT_EQ(rig.Counter(Event::MainBulletinsRead), 3);
  EXPECT_EQ(rig.Counter(Event::DoorBulletinsRead), 2);
  EXPECT_EQ(rig.caller.mainBulletinsRead, 3);
  EXPECT_EQ(rig.caller.doorBulletinsRead, 2);
  int reads = 0;
  for (const BulletinEntry& b : rig.bulletins) reads += b.mainReads + b.doorReads;
  // Entry 7 has 1+2 reads and entry 0 has one. The fifth line, number 1234, must not have ended up
  // in any entry.
  EXPECT_EQ(reads, 4);
}

}  // namespace
}  // namespace kalo::testing
