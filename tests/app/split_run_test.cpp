// A board that keeps taking calls while runs come and go: a run over the
// log cut at any point, then a run over the whole log, leaves the same
// counts and lists as one run over the whole log, whether the second run
// starts reading where the first stopped or reads the whole log.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "files/bulletin_log.h"
#include "files/door_log.h"
#include "files/download_logs.h"
#include "files/user_file.h"
#include "test_support.h"

namespace kalo {
namespace {

using testing::Dos;
using testing::MemoryRun;

// The kinds of line of a month's log; a cut comes after a line of a kind,
// or in the middle of a line.
enum class Kind {
  Header, CallerLine, Logon, Connect, ErrorCorrection, Returned, Transfer, Unrecognised, AddedToBbs, NoActivity,
  NoCarrier, NonPublic, Private, PublicLower, PublicUpper, Comment, Requested, NewUser, Extension, SfExtend,
  Uploaded, Description, Bulletin, Download, SysopUpload, Ansi, Door, CallLog, PasswordAttempt, PasswordChanged,
  PhoneChanged, MessageDeleted, SpecialMessage, ImproperReturn, IncorrectPassword, ExternalFile, BatchTransfer,
  DoorBulletin, NameLine, Rule, MidLine,
};
constexpr int kKinds = static_cast<int>(Kind::MidLine) + 1;
const char* const kKindNames[kKinds] = {
    "Header", "CallerLine", "Logon", "Connect", "ErrorCorrection", "Returned", "Transfer", "Unrecognised",
    "AddedToBbs", "NoActivity", "NoCarrier", "NonPublic", "Private", "PublicLower", "PublicUpper", "Comment",
    "Requested", "NewUser", "Extension", "SfExtend", "Uploaded", "Description", "Bulletin", "Download",
    "SysopUpload", "Ansi", "Door", "CallLog", "PasswordAttempt", "PasswordChanged", "PhoneChanged",
    "MessageDeleted", "SpecialMessage", "ImproperReturn", "IncorrectPassword", "ExternalFile", "BatchTransfer",
    "DoorBulletin", "NameLine", "Rule", "MidLine",
};
constexpr int kCutsPerKind = 50;

struct Line {
  std::string text;
  Kind kind;
};

// A month of 200 calls by 15 callers, each call with ten event lines that
// go round every kind of event line, in a fixed random order.
std::vector<Line> Month() {
  std::mt19937 random(1993);
  const std::vector<std::string> names = {"ANN LEE",  "BOB KING", "CAL DAY", "DOT FOX",   "ED ROY",
                                          "FAY GOLD", "GUS HILL", "HAL IVES", "IDA JONES", "JO KENT",
                                          "KIM LAKE", "LOU MOON", "MAE NASH", "NED OATES", "OLA PIKE"};
  const std::vector<std::string> speeds = {"300 BPS.",    "1200 Baud.",  "2400 Baud.", "9600 BPS.",
                                           "14400 Baud.", "19200 Baud.", "38400 BPS.", "115200 Baud.", "Local."};
  struct Event {
    Kind kind;
    const char* text;
  };
  const std::vector<Event> events = {
      {Kind::Connect, "CONNECT 2400/ARQ"},
      {Kind::ErrorCorrection, "ERROR CORRECTION MNP5"},
      {Kind::Returned, "RETURNED to BBS"},
      {Kind::Transfer, "ZMODEM transfer 2400 bps 232 cps"},
      {Kind::Unrecognised, "Something nobody knows"},
      {Kind::AddedToBbs, "THE HUB was added to BBS list"},
      {Kind::NoActivity, "No activity, logged off"},
      {Kind::NoCarrier, "NO CARRIER"},
      {Kind::NonPublic, "Non-Public message to BOB"},
      {Kind::Private, "Private message to SYSOP via NET-MAIL"},
      {Kind::PublicLower, "Public message to ALL"},
      {Kind::PublicUpper, "Public Message to ALL (Net-Mail)"},
      {Kind::Comment, "Comment to Sysop"},
      {Kind::Requested, "Requested chat"},
      {Kind::NewUser, "NEW USER"},
      {Kind::Extension, "EXTENSION run"},
      {Kind::SfExtend, "SFEXTEND run"},
      {Kind::Uploaded, "Uploaded NEW%.ZIP 1234 bytes"},
      {Kind::Bulletin, "Bulletin Nbr % read at 10:05"},
      {Kind::Download, "Downloaded C:\\FILES\\GAME%.ZIP at 10:06"},
      {Kind::SysopUpload, "UPLOADED SYS%.ZIP FOR ALL"},
      {Kind::Ansi, "ANSI Color Graphics"},
      {Kind::Door, "Executed Door DOOR% at 10:07"},
      {Kind::CallLog, "SFCALLOG.DAT updated"},
      {Kind::PasswordAttempt, "Password attempt"},
      {Kind::PasswordChanged, "Changed password"},
      {Kind::PhoneChanged, "Changed phone number"},
      {Kind::MessageDeleted, "Message deleted #12"},
      {Kind::SpecialMessage, "Special message read"},
      {Kind::ImproperReturn, "Improper return to BBS"},
      {Kind::IncorrectPassword, "Incorrect password"},
      {Kind::ExternalFile, "External file transfer"},
      {Kind::BatchTransfer, "Batch transfer ended"},
      {Kind::DoorBulletin, "Door Bulletin Nbr % read at 10:08"},
  };
  std::vector<Line> lines = {{">>> This callers log was started at 00:00 on 06-01-93. <<<", Kind::Header}};
  size_t next = 0;
  for (int c = 0; c < 200; ++c) {
    const std::string& name = names[random() % names.size()];
    const std::string day = std::to_string(101 + c * 30 / 200).substr(1);
    const std::string hour = std::to_string(110 + c % 12).substr(1);
    lines.push_back({"CALLER # " + std::to_string(1000 + c), Kind::CallerLine});
    lines.push_back({name + " called at " + hour + ":00:00 on 06-" + day + "-93, " + speeds[c % speeds.size()],
                     Kind::Logon});
    for (int e = 0; e < 10; ++e, ++next) {
      const Event& ev = events[(next * 7) % events.size()];
      std::string text = ev.text;
      const size_t mark = text.find('%');
      if (mark != std::string::npos) text.replace(mark, 1, std::to_string(random() % 9 + 1));
      lines.push_back({text, ev.kind});
      if (ev.kind == Kind::Uploaded || ev.kind == Kind::SysopUpload) {
        lines.push_back({"  A file for everyone", Kind::Description});
      }
    }
    lines.push_back({name + " off at " + hour + ":25:30", Kind::NameLine});
    lines.push_back({std::string(61, '-'), Kind::Rule});
  }
  return lines;
}

// The files whose records a run sorts: records ranked equal may stand in
// another order, so they are compared as sorted sets of records.
struct Records {
  const char* name;
  size_t size;
};
const Records kRanked[] = {{"KALOUSER.LOG", kUserRecordSize},
                           {"KALODN01.LOG", kDownloadRecordSize},
                           {"KALODOOR.LOG", kDoorRecordSize},
                           {"KALOBULL.LOG", kBulletinRecordSize}};
const char* const kExact[] = {"KALOSCOP.DAT", "KALOSCAN.DAT", "KALONEWU.LST", "KALOTOUT.LST", "KALOUPLD.LST",
                              "KALOTEST.LST"};

std::vector<std::string> SortedRecords(const std::string& bytes, size_t size) {
  std::vector<std::string> records;
  for (size_t at = 0; at + size <= bytes.size(); at += size) records.push_back(bytes.substr(at, size));
  std::sort(records.begin(), records.end());
  return records;
}

// The file as far as it tells the month's counts: the state's
// HighestRunDay tells on which days runs were made, and the resume point
// has the fingerprint of the state with it.
std::string Counts(const MemoryRun& run, const std::string& name) {
  std::string bytes = run.File(name);
  if (name == "KALOSCOP.DAT") {
    const size_t second = bytes.find('\n') + 1;
    const size_t end = bytes.find('\r', second);
    bytes.erase(bytes.rfind(',', end), end - bytes.rfind(',', end));
  } else if (name == "KALOSCAN.DAT") {
    const size_t state = bytes.find("STATE ");
    bytes.erase(state, bytes.find('\n', state) - state);
  }
  return bytes;
}

// The first file in which two folders differ, "" when none does.
std::string FirstDifference(const MemoryRun& a, const MemoryRun& b) {
  for (const char* name : kExact) {
    if (Counts(a, name) != Counts(b, name)) return name;
  }
  for (const Records& r : kRanked) {
    if (SortedRecords(a.File(r.name), r.size) != SortedRecords(b.File(r.name), r.size)) return r.name;
  }
  return "";
}

const std::string kConfiguration = Dos({"CALLERS_LOG=CALLERS.LOG", "LOCAL_CALLS=N", "TEST=ON"});

struct SplitRun : ::testing::TestWithParam<std::tuple<int, bool>> {
  static void SetUpTestSuite() {
    lines = new std::vector<Line>(Month());
    for (const Line& l : *lines) {
      log += l.text + "\r\n";
      ends.push_back(log.size());
    }
    whole = new MemoryRun;
    whole->fs.SetFile("KALOSCOP.CFG", kConfiguration);
    whole->fs.SetFile("CALLERS.LOG", log);
    ASSERT_EQ(whole->Go("06-30-1993").exitCode, 0) << whole->outcome.error;
  }
  static void TearDownTestSuite() {
    delete whole;
    delete lines;
  }

  // The places to cut at: after 50 lines of the kind, spread over the
  // month, or in the middle of 50 lines.
  static std::vector<size_t> Cuts(Kind kind) {
    std::vector<size_t> cuts;
    if (kind == Kind::MidLine) {
      std::mt19937 random(7);
      for (int n = 0; n < kCutsPerKind; ++n) {
        const size_t line = 1 + random() % (ends.size() - 1);
        const size_t start = ends[line - 1], length = ends[line] - start;
        cuts.push_back(start + 1 + random() % (length - 1));
      }
      return cuts;
    }
    std::vector<size_t> of;
    for (size_t i = 0; i < lines->size(); ++i) {
      if ((*lines)[i].kind == kind) of.push_back(ends[i]);
    }
    if (of.size() <= kCutsPerKind) return of;
    for (int n = 0; n < kCutsPerKind; ++n) cuts.push_back(of[of.size() * static_cast<size_t>(n) / kCutsPerKind]);
    return cuts;
  }

  static std::vector<Line>* lines;
  static std::string log;
  static std::vector<size_t> ends;  // where each line ends in the log
  static MemoryRun* whole;
};

std::vector<Line>* SplitRun::lines = nullptr;
std::string SplitRun::log;
std::vector<size_t> SplitRun::ends;
MemoryRun* SplitRun::whole = nullptr;

TEST_P(SplitRun, TwoRunsLeaveWhatOneRunLeaves) {
  const auto [kindNumber, readWholeLog] = GetParam();
  const Kind kind = static_cast<Kind>(kindNumber);
  const std::vector<size_t> cuts = Cuts(kind);
  if (kind != Kind::Header) {
    ASSERT_GE(cuts.size(), static_cast<size_t>(kCutsPerKind));
  }
  RunOptions options;
  options.readWholeLog = readWholeLog;
  int differing = 0;
  std::string first;
  for (size_t cut : cuts) {
    MemoryRun split;
    split.fs.SetFile("KALOSCOP.CFG", kConfiguration);
    split.fs.SetFile("CALLERS.LOG", log.substr(0, cut));
    ASSERT_EQ(split.Go("06-30-1993", 1, options).exitCode, 0) << split.outcome.error;
    split.fs.SetFile("CALLERS.LOG", log);
    ASSERT_EQ(split.Go("06-30-1993", 1, options).exitCode, 0) << split.outcome.error;
    const std::string difference = FirstDifference(split, *whole);
    if (!difference.empty() && differing++ == 0) first = difference + " after a cut at byte " + std::to_string(cut);
  }
  EXPECT_EQ(differing, 0) << "of " << cuts.size() << " cuts; the first: " << first;
}

// The resume point belongs to the state saved with it: a KALOSCOP.DAT put
// back from a copy has the log read whole, so the calls counted since the
// copy are counted again from it, as they were the first time.
TEST(ResumePoint, AStatePutBackFromACopyReadsTheWholeLog) {
  std::vector<std::string> first, second;
  for (int n = 1; n <= 4; ++n) {
    auto& lines = n <= 2 ? first : second;
    const std::string name = n % 2 ? "ANN LEE" : "BOB KING";
    for (const std::string& l : {"CALLER # " + std::to_string(n), name + " called at 10:00:00 on 06-1" +
                                     std::to_string(n) + "-93, 2400 Baud.", std::string("NEW USER"),
                                 name + " off at 10:10:00"}) {
      lines.push_back(l);
    }
  }
  MemoryRun run;
  run.fs.SetFile("KALOSCOP.CFG", kConfiguration);
  run.fs.SetFile("CALLERS.LOG", Dos(first));
  ASSERT_EQ(run.Go("06-30-1993").exitCode, 0);
  const std::string copy = run.File("KALOSCOP.DAT");
  run.fs.SetFile("CALLERS.LOG", Dos(first) + Dos(second));
  ASSERT_EQ(run.Go("06-30-1993").exitCode, 0);
  const std::string counted = run.File("KALOSCOP.DAT");
  EXPECT_NE(counted, copy);
  run.fs.SetFile("KALOSCOP.DAT", copy);
  ASSERT_EQ(run.Go("06-30-1993").exitCode, 0);
  EXPECT_EQ(run.File("KALOSCOP.DAT"), counted);
}

INSTANTIATE_TEST_SUITE_P(Cuts, SplitRun, ::testing::Combine(::testing::Range(0, kKinds), ::testing::Bool()),
                         [](const auto& info) {
                           return std::string(kKindNames[std::get<0>(info.param)]) +
                                  (std::get<1>(info.param) ? "ReadWhole" : "Resumed");
                         });

}  // namespace
}  // namespace kalo
