// Instr: the 1-based position of a text in another from a start column, 0
// when it is not there; never fails whatever the start.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "text/basic_text.h"

namespace kalo {
namespace {

int InstrByFind(const std::string& text, const std::string& needle, int start) {
  if (start < 1) start = 1;
  if (static_cast<size_t>(start - 1) > text.size()) return 0;
  size_t at = text.find(needle, static_cast<size_t>(start - 1));
  return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

TEST(Instr, FindsTheFirstOccurrenceFromTheStartColumn) {
  struct Case {
    const char* text;
    const char* needle;
    int start;
    int expected;
  };
  const Case cases[] = {
      {"JOHN SMITH called at 10:00", " at ", 1, 18},
      {"Pat at Home called at 10:00", " at ", 1, 4},  // the first, even in the name
      {"abcabc", "abc", 2, 4},
      {"abcabc", "abc", 5, 0},
      {"abc", "", 2, 2},
      {"abc", "", 4, 4},   // just past the end: the empty text is there
      {"abc", "", 5, 0},
      {"abc", "c", 0, 3},  // a start below 1 is 1
      {"abc", "c", -7, 3},
      {"ab", "abc", 1, 0},
      {"aaab", "aab", 1, 2},
      {"", "", 1, 1},
      {"", "a", 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Instr(c.text, c.needle, c.start), c.expected) << c.text << " / " << c.needle;
  }
  // Texts and needles of few characters, so that partial matches abound.
  uint32_t seed = 3;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  for (int round = 0; round < 20000; ++round) {
    std::string text, needle;
    for (uint32_t n = next(12); n > 0; --n) text += "ab \0"[next(4)];
    for (uint32_t n = next(4); n > 0; --n) needle += "ab \0"[next(4)];
    int start = static_cast<int>(next(16)) - 2;
    ASSERT_EQ(Instr(text, needle, start), InstrByFind(text, needle, start)) << round;
  }
}

TEST(StartsWith, ComparesTheBeginningExactly) {
  EXPECT_TRUE(StartsWith("JOHN SMITH off at 10:00", "JOHN SMITH "));
  EXPECT_TRUE(StartsWith("abc", ""));
  EXPECT_TRUE(StartsWith("", ""));
  EXPECT_TRUE(StartsWith("abc", "abc"));
  EXPECT_TRUE(StartsWith(std::string("a\0b", 3), std::string("a\0", 2)));
  EXPECT_FALSE(StartsWith("ab", "abc"));
  EXPECT_FALSE(StartsWith("xbc", "abc"));
  EXPECT_FALSE(StartsWith("abd", "abc"));
  EXPECT_FALSE(StartsWith("john smith", "JOHN SMITH"));
  EXPECT_FALSE(StartsWith("", "a"));
}

// ASCII letters alone are upper-cased; into a string that held a longer
// text, nothing of that text stays.
TEST(UpperCase, OnlyAsciiLettersChange) {
  EXPECT_EQ(UpperCase("Door tw2002: at `{az}AZ@[ \x81\xe9 x"), "DOOR TW2002: AT `{AZ}AZ@[ \x81\xe9 X");
  std::string into(100, 'q');
  SetUpperCase(into, "lord");
  EXPECT_EQ(into, "LORD");
  SetUpperCase(into, "");
  EXPECT_EQ(into, "");
}

TEST(TrimLeftBlanksAndNulsView, PassesOverBlanksAndNulBytesInFront) {
  using namespace std::string_literals;
  const struct {
    std::string text, left;
  } cases[] = {{"", ""},        {"  \0\0 "s, ""},           {"\0\0CALLER # 5"s, "CALLER # 5"},
               {" \0 a \0b "s, "a \0b "s}, {"\tx", "\tx"}};
  for (const auto& c : cases) EXPECT_EQ(TrimLeftBlanksAndNulsView(c.text), c.left) << c.text.size();
}

// The search over upper-cased letters against the plain way: upper-case
// the text, then search it.
TEST(InstrUpper, FindsWhatASearchOfTheUpperCasedTextFinds) {
  const char* texts[] = {"Executed Door LORD at 10:05",  "executed door lord AT 10:05", "Executed Door TW2002:",
                         "Public message net-mail to ALL", "Private NeT-MaIL", "NET-MAI",
                         "", " DOOR  AT ", "a-b-NET-MAIL-c", "Door at the end at",
                         "dDd dOdoor DoOr dOOR door at", "aAtaT A aT At at", "  "};
  const char* needles[] = {" DOOR ", " AT ", "NET-MAIL", ":", "-", "AT", "X", " ", "  ", "D", "R "};
  for (const char* t : texts) {
    for (const char* n : needles) {
      EXPECT_EQ(InstrUpper(t, n), Instr(UpperCase(t), n)) << "[" << t << "] [" << n << "]";
    }
  }
}

}  // namespace
}  // namespace kalo
