// What a callers-log line's text alone tells the scan: which of the
// modem's lines it is, whether it is a rule, a transfer summary or a call
// record, and where the words lie that the scan looks for in it. The line
// reader works this out ahead of the scan on its own thread
// (InspectLogLine); the scan works it out itself for a line the reader did
// not inspect. Every fact is exactly what the scan's own search of the
// line (blanks at both ends trimmed) would find.
#pragma once

#include <cstdint>
#include <string_view>

namespace kalo {

class LogLineFacts {
 public:
  // Which words' places a line carries (one kind per line, by what the
  // scan will look for in it).
  enum class Places : uint64_t {
    None = 0,
    Logon = 1,     // the line after a call record: "called", " at ", " on "
    Logoff = 2,    // "off at"
    Bulletin = 3,  // "Bulletin" or "Door Bulleti" lines: "read at"
    Door = 4,      // "Executed Doo" lines: " DOOR " and " AT " (or ":"), any case
  };

  LogLineFacts() = default;
  explicit LogLineFacts(uint64_t mark) : bits_(mark) {}
  // The facts of a line (blanks already trimmed), given those of the line
  // before it (not inspected when unknown).
  static LogLineFacts Of(std::string_view line, LogLineFacts before);

  uint64_t Mark() const { return bits_; }
  bool Inspected() const { return (bits_ & kInspected) != 0; }
  bool RuleLine() const { return (bits_ & kRuleLine) != 0; }
  bool TransferLine() const { return (bits_ & kTransferLine) != 0; }
  bool CallRecord() const { return (bits_ & kCallRecord) != 0; }
  // "added to BBS" anywhere in the line.
  bool AddedToBbs() const { return (bits_ & kAddedToBbs) != 0; }
  // "NET-MAIL", any case, anywhere: known only for lines that begin
  // "Private ", "Public m", "Public M" or "Non-Publ".
  bool NetMail() const { return (bits_ & kNetMail) != 0; }
  // The colour of a line of the modem's, 0 for any other line.
  int ModemColor() const { return static_cast<int>((bits_ >> kColorShift) & 0xFF); }

  Places Kind() const { return static_cast<Places>((bits_ >> kPlacesShift) & 7); }
  // The places of the kind's words, as Instr gives them (0: not there):
  // Logon: "called", " at ", " on "; Logoff: "off at"; Bulletin: "read at";
  // Door: " DOOR ", then " AT ", or ":" when DoorEndsAtColon.
  int Place(int k) const { return static_cast<int>((bits_ >> (kPlaceShift + kPlaceBits * k)) & kPlaceMask); }
  bool DoorEndsAtColon() const { return (bits_ & kDoorColon) != 0; }

  // Places are carried only for lines of at most this many characters.
  static constexpr size_t kLongestPlaced = (1u << 10) - 1;

 private:
  static constexpr uint64_t kRuleLine = 1u << 0;     // "-------": passed over
  static constexpr uint64_t kTransferLine = 1u << 1;  // "bps" and "cps", both from column 2
  static constexpr uint64_t kCallRecord = 1u << 2;    // "CALLER #"
  static constexpr uint64_t kAddedToBbs = 1u << 3;
  static constexpr uint64_t kNetMail = 1u << 4;
  static constexpr uint64_t kDoorColon = 1u << 5;
  static constexpr int kColorShift = 8;
  static constexpr int kPlacesShift = 16;
  static constexpr uint64_t kInspected = 1u << 31;  // never LineReader::kNotInspected
  static constexpr int kPlaceShift = 32;
  static constexpr int kPlaceBits = 10;
  static constexpr uint64_t kPlaceMask = (1u << kPlaceBits) - 1;

  void SetPlaces(Places kind, int a, int b = 0, int c = 0);

  uint64_t bits_ = 0;
};

// A LineReader::LineInspector: the facts of a raw line of the log.
uint64_t InspectLogLine(std::string_view raw, uint64_t markBefore);

// "added to BBS" anywhere in the line.
bool HoldsAddedToBbs(std::string_view line);
// "NET-MAIL" anywhere in the line, in any case of letters.
bool HoldsNetMail(std::string_view line);
// Instr(line, "off at").
int InstrOffAt(std::string_view line);
// Instr over the line with its letters upper-cased (`upper` is upper case).
int InstrUpper(std::string_view line, std::string_view upper);

}  // namespace kalo
