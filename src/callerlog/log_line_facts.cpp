#include "callerlog/log_line_facts.h"

#include "platform/basic_text.h"

namespace kalo {

bool HoldsAddedToBbs(std::string_view line) {
  // The search jumps from one "B" to the next, which most lines do not
  // hold at all.
  constexpr std::string_view kWords = "added to BBS";
  constexpr size_t kFirstB = 9;
  for (size_t b = line.find('B', kFirstB); b != std::string_view::npos; b = line.find('B', b + 1)) {
    size_t i = b - kFirstB;
    if (i + kWords.size() > line.size()) break;
    if (line.compare(i, kWords.size(), kWords) == 0) return true;
  }
  return false;
}

bool HoldsNetMail(std::string_view line) {
  constexpr std::string_view kWord = "NET-MAIL";
  // Only a "-" can be the word's fourth character: the search jumps to each.
  for (size_t dash = line.find('-', 3); dash != std::string_view::npos; dash = line.find('-', dash + 1)) {
    size_t i = dash - 3;
    if (i + kWord.size() > line.size()) break;
    if (UpperPrefixIs(line.substr(i), kWord)) return true;
  }
  return false;
}

int InstrOffAt(std::string_view line) {
  // The search jumps from one "f" to the next: few lines hold any but the
  // logoff line, while nearly every line holds an "o".
  constexpr std::string_view kWords = "off at";
  for (size_t f = line.find('f', 1); f != std::string_view::npos; f = line.find('f', f + 1)) {
    size_t i = f - 1;
    if (i + kWords.size() > line.size()) break;
    if (line.compare(i, kWords.size(), kWords) == 0) return static_cast<int>(i) + 1;
  }
  return 0;
}

int InstrUpper(std::string_view line, std::string_view upper) {
  if (upper.empty()) return 1;
  if (upper.size() > line.size()) return 0;
  const char first = upper[0];
  const size_t last = line.size() - upper.size();
  if (!(first >= 'A' && first <= 'Z')) {
    // A first character that is not a letter is looked for as it stands,
    // from one to the next.
    for (size_t i = line.find(first); i != std::string_view::npos && i <= last; i = line.find(first, i + 1)) {
      if (UpperPrefixIs(line.substr(i), upper)) return static_cast<int>(i) + 1;
    }
    return 0;
  }
  for (size_t i = 0; i <= last; ++i) {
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
