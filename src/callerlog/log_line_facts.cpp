#include "callerlog/log_line_facts.h"

#include "platform/basic_text.h"

namespace kalo {

namespace {

// Instr(line, words), found by jumping from one occurrence of the words'
// character at `key` to the next: most lines hold none, or few. With
// `anyCase` letters are compared without regard to case (`words` in upper
// case, and its character at `key` not a letter).
int FindWords(std::string_view line, std::string_view words, size_t key, bool anyCase = false) {
  for (size_t k = line.find(words[key], key); k != std::string_view::npos; k = line.find(words[key], k + 1)) {
    const size_t i = k - key;
    if (i + words.size() > line.size()) break;
    if (anyCase ? UpperPrefixIs(line.substr(i), words) : line.compare(i, words.size(), words) == 0) {
      return static_cast<int>(i) + 1;
    }
  }
  return 0;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool HoldsAddedToBbs(std::string_view line) { return FindWords(line, "added to BBS", 9) != 0; }

bool HoldsNetMail(std::string_view line) { return FindWords(line, "NET-MAIL", 3, true) != 0; }

int InstrOffAt(std::string_view line) { return FindWords(line, "off at", 1); }

int InstrUpper(std::string_view line, std::string_view upper) {
  if (upper.empty()) return 1;
  if (!IsLetter(upper[0])) return FindWords(line, upper, 0, true);
  for (size_t i = 0; i + upper.size() <= line.size(); ++i) {
    if (UpperPrefixIs(line.substr(i), upper)) return static_cast<int>(i) + 1;
  }
  return 0;
}

void LogLineFacts::SetPlaces(Places kind, int a, int b, int c) {
  bits_ |= static_cast<uint64_t>(kind) << kPlacesShift;
  bits_ |= static_cast<uint64_t>(a) << kPlaceShift;
  bits_ |= static_cast<uint64_t>(b) << (kPlaceShift + kPlaceBits);
  bits_ |= static_cast<uint64_t>(c) << (kPlaceShift + 2 * kPlaceBits);
}

LogLineFacts LogLineFacts::Of(std::string_view line, LogLineFacts before) {
  LogLineFacts facts;
  facts.bits_ = kInspected;
  // The line after a call record is the logon line, whatever it holds.
  const bool logon = before.CallRecord();
  const bool placed = line.size() <= kLongestPlaced;
  if (logon && placed) facts.SetPlaces(Places::Logon, Instr(line, "called"), Instr(line, " at "), Instr(line, " on "));
  if (line.empty()) return facts;

  // The modem's lines, told apart by their first character.
  int modemColor = 0;
  switch (line[0]) {
    case '-':
      if (UpperPrefixIs(line, "-------")) facts.bits_ |= kRuleLine;
      break;
    case 'R':
    case 'r':
      if (UpperPrefixIs(line, "RETURNE")) modemColor = 6;
      break;
    case 'E':
    case 'e':
      if (UpperPrefixIs(line, "ERROR C")) modemColor = 7;
      break;
    case 'C':
    case 'c':
      if (UpperPrefixIs(line, "CONNECT")) modemColor = 8;
      break;
    case '>':
      if (UpperPrefixIs(line, ">>> THI")) modemColor = 9;
      break;
    default:
      break;
  }
  facts.bits_ |= static_cast<uint64_t>(modemColor) << kColorShift;
  if (Instr(line, "bps") >= 2 && Instr(line, "cps") >= 2) facts.bits_ |= kTransferLine;
  if (StartsWith(line, "CALLER #")) facts.bits_ |= kCallRecord;
  // The rest matters only for a line the scan classifies or takes for the
  // caller's name line.
  if (modemColor != 0 || facts.TransferLine() || facts.RuleLine() || facts.CallRecord()) return facts;

  if (HoldsAddedToBbs(line)) facts.bits_ |= kAddedToBbs;
  if (StartsWith(line, "Private ") || StartsWith(line, "Public m") || StartsWith(line, "Public M") ||
      StartsWith(line, "Non-Publ")) {
    if (HoldsNetMail(line)) facts.bits_ |= kNetMail;
  }
  if (logon || !placed) return facts;
  if (StartsWith(line, "Bulletin") || StartsWith(line, "Door Bulleti")) {
    facts.SetPlaces(Places::Bulletin, Instr(line, "read at"));
  } else if (StartsWith(line, "Executed Doo")) {
    int a = InstrUpper(line, " AT ");
    const bool colon = a == 0;
    if (colon) a = Instr(line, ":");
    facts.SetPlaces(Places::Door, InstrUpper(line, " DOOR "), a);
    if (colon) facts.bits_ |= kDoorColon;
  } else {
    facts.SetPlaces(Places::Logoff, InstrOffAt(line));
  }
  return facts;
}

uint64_t InspectLogLine(std::string_view raw, uint64_t markBefore) {
  return LogLineFacts::Of(TrimBlanksView(raw), LogLineFacts(markBefore)).Mark();
}

}  // namespace kalo
