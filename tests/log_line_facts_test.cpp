// The facts the line reader works out ahead of the scan must be exactly
// what the scan's own search of the line finds: each is checked here
// against a plain search of the line, over odd lines and many random ones.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "callerlog/log_line_facts.h"
#include "platform/basic_text.h"

namespace kalo {
namespace {

using Places = LogLineFacts::Places;

// Compares LogLineFacts with plain string searches over fixed edge cases and random mixtures of
// the searched words. ExpectFactsOf takes a line and the facts of the line before it, because a
// line after a call record is treated as a logon line whatever it says. PlainInstr gives places
// counted from 1, with 0 for not found, and the facts are expected in that same form.
int PlainInstr(const std::string& text, const std::string& words) {
  size_t at = text.find(words);
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

// The length stays the same, so a place found in the upper-case text is also the place in the
// line.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool Begins(const std::string& text, const std::string& words) { return text.rfind(words, 0) == 0; }

void ExpectFactsOf(const std::string& line, LogLineFacts before) {
  SCOPED_TRACE("line: \"" + line + "\"");
  const LogLineFacts facts = LogLineFacts::Of(line, before);
  ASSERT_TRUE(facts.Inspected());
  const bool placed = line.size() <= LogLineFacts::kLongestPlaced;
  if (before.CallRecord() && placed) {
    ASSERT_EQ(facts.Kind(), Places::Logon);
    EXPECT_EQ(facts.Place(0), PlainInstr(line, "called"));
    EXPECT_EQ(facts.Place(1), PlainInstr(line, " at "));
    EXPECT_EQ(facts.Place(2), PlainInstr(line, " on "));
  }
  // An empty line after a call record has had its logon places checked above; its other facts are
  // not compared.
  if (line.empty()) return;
  EXPECT_EQ(facts.RuleLine(), Begins(line, "-------"));
  EXPECT_EQ(facts.CallRecord(), Begins(line, "CALLER #"));
  // Both words must start after the first character: "bps cps" has bps at place 1 and is no
  // transfer line.
  EXPECT_EQ(facts.TransferLine(), PlainInstr(line, "bps") >= 2 && PlainInstr(line, "cps") >= 2);
  const std::string upper = Upper(line);
  int color = Begins(upper, "RETURNE") ? 6 : Begins(upper, "ERROR C") ? 7 : Begins(upper, "CONNECT") ? 8
            : Begins(upper, ">>> THI") ? 9 : 0;
  EXPECT_EQ(facts.ModemColor(), color);
  // The rest is known for the lines the scan classifies.
  if (color != 0 || facts.TransferLine() || facts.RuleLine() || facts.CallRecord()) return;
  EXPECT_EQ(facts.AddedToBbs(), PlainInstr(line, "added to BBS") > 0);
  if (Begins(line, "Private ") || Begins(line, "Public m") || Begins(line, "Public M") || Begins(line, "Non-Publ")) {
    EXPECT_EQ(facts.NetMail(), PlainInstr(upper, "NET-MAIL") > 0);
  }
  if (before.CallRecord() || !placed) return;
  if (Begins(line, "Bulletin") || Begins(line, "Door Bulleti")) {
    ASSERT_EQ(facts.Kind(), Places::Bulletin);
    EXPECT_EQ(facts.Place(0), PlainInstr(line, "read at"));
  } else if (Begins(line, "Executed Doo")) {
    ASSERT_EQ(facts.Kind(), Places::Door);
    EXPECT_EQ(facts.Place(0), PlainInstr(upper, " DOOR "));
    // Without " AT " the door name ends at the first colon: "Executed door lord: then" gives place
    // 19.
    int at = PlainInstr(upper, " AT ");
    EXPECT_EQ(facts.DoorEndsAtColon(), at == 0);
    EXPECT_EQ(facts.Place(1), at != 0 ? at : PlainInstr(line, ":"));
  } else {
    ASSERT_EQ(facts.Kind(), Places::Logoff);
    EXPECT_EQ(facts.Place(0), PlainInstr(line, "off at"));
  }
}

TEST(LogLineFacts, AreWhatASearchOfTheLineFinds) {
  const LogLineFacts none;
  const LogLineFacts callRecord = LogLineFacts::Of("CALLER # 12", none);
  ASSERT_TRUE(callRecord.CallRecord());
  const std::vector<std::string> lines = {
      "",
      "JOHN DOE called at 10:11:12 on 06-01-93, 2400 Baud.",
      "called at on",
      "JOHN DOE off at 10:20:00",
      "JOHN DOE off  at 10:20:00 and off at 11:00:00",
      "offoff at",
      "f",
      "Bulletin Nbr 7 read at 10:00:00",
      "Bulletin read a",
      "Door Bulletin Nbr 2 read at 10:00:00",
      "Executed Door TW2002 at 10:00:00",
      "Executed door lord: then",
      "EXECUTED DOOR X At 1",
      "Executed Doo",
      "Private message to SYSOP via Net-Mail at 1",
      "Public message to ALL at 1",
      "Public Message NET-MAI",
      "Non-Public -NET-MAIL",
      "ANN was added to BBS at 10:00:00",
      "added to BBS",
      "1234567added to BBS",
      "ZMODEM transfer 2400 bps 232 cps",
      "bps cps",
      "CONNECT 2400",
      "Returned to DOS",
      "-------",
      "CALLER # 1",
      std::string(1030, 'B') + " off at 10:00:00",
      "Executed Door " + std::string(1020, 'Q') + " at 1",
  };
  for (const std::string& line : lines) {
    // Each line is tried both ways, since the line before decides which places are looked for.
    ExpectFactsOf(line, none);
    ExpectFactsOf(line, callRecord);
  }

  // Random lines put together from the words looked for, in any case.
  const std::vector<std::string> pieces = {
      "off at", "of", "f", " at ", " AT ", "called", " on ", "read at", " DOOR ", " door ", ":",
      "added to BBS", "added to", "BBS", "NET-MAIL", "net-mail", "-", "bps", "cps", " ", "x", "Q",
      "Executed Doo", "Bulletin", "Door Bulleti", "Private ", "Public m", "Non-Publ", "CALLER #", "CONNECT",
  };
  // The fixed seed gives the same lines on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::string line;
    // n starts at 0 to 7 and the loop includes 0, so one to eight pieces are joined.
    for (int n = static_cast<int>(random() % 8); n >= 0; --n) line += pieces[random() % pieces.size()];
    line = std::string(TrimBlanksView(line));
    ExpectFactsOf(line, random() % 2 ? callRecord : none);
    // A failed ASSERT leaves just ExpectFactsOf, so the loop has to stop itself, or one mistake
    // could be reported for thousands of lines.
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace kalo
