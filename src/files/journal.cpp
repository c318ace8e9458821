/*
 * Makes the lines of a run's journal and reads them back, refusing content that fails its check or
 * stands in the wrong place. JournalLines carries the last check from call to call, so its lines
 * must be written in the order they were made. ParseJournal walks the bytes line by line: Checked
 * verifies a line against the check before it, then ReadRecord adds its record to a
 * JournalContents. The wholeLength, lastCheck and lineEndMissing found there are what a later
 * JournalLines needs to go on with the same chain.
 */
#include "files/journal.h"

#include <array>
#include <cstdio>

namespace kalo {

namespace {

constexpr char kSeparator = '\t';
const char* const kHeaderKey = "KALOSCOPE RUN";

// The keys of the records.
const char* const kTempKey = "TEMP";
const char* const kLengthKey = "LENGTH";
const char* const kReplaceKey = "REPLACE";
const char* const kHandOverKey = "HANDOVER";
const char* const kDeleteKey = "DELETE";
const char* const kCommitKey = "COMMIT";
// This key and the two after it are accepted only after COMMIT, and only when the steps include a
// hand-over.
const char* const kSavedKey = "SAVED";
const char* const kCutKey = "CUT";
const char* const kDoneKey = "DONE";

// Entry n is what eight single-bit steps make of the byte n, which lets Crc32 work a byte at a
// time.
std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

// The width is fixed at eight digits, the only form ReadHex takes: 255 gives "000000FF". The ninth
// byte of the buffer is for the terminating NUL.
std::string Hex(uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// Exactly eight digits fill the 32 bits, so the shifts lose nothing. Lower-case digits are
// refused.
std::optional<uint32_t> ReadHex(std::string_view text) {
  if (text.size() != 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    value <<= 4;
    if (c >= '0' && c <= '9') {
      value |= static_cast<uint32_t>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      value |= static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return value;
}

// A whole number of decimal digits (with a "-" in front for -1 only).
std::optional<int64_t> ReadNumber(std::string_view text, bool minusOne = false) {
  if (minusOne && text == "-1") return -1;
  // Eighteen digits stay below 10^18, which fits int64_t, so the loop cannot overflow.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Gives one field more than there are tabs, empty ones included, so f[0] exists for callers even
// when the text is empty. The views point into `text` and last no longer than its bytes.
std::vector<std::string_view> Fields(std::string_view text) {
  std::vector<std::string_view> fields;
  for (;;) {
    const size_t tab = text.find(kSeparator);
    fields.push_back(text.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    text.remove_prefix(tab + 1);
  }
}

bool IsRunId(std::string_view id) {
  if (id.empty() || id.size() > 6) return false;
  for (char c : id) {
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'))) return false;
  }
  return true;
}

bool IsPath(std::string_view path) {
  if (path.empty()) return false;
  for (char c : path) {
    // Without the cast, bytes from 128 up would be negative where char is signed, and paths
    // holding them would be refused.
    if (static_cast<unsigned char>(c) < 32) return false;
  }
  return true;
}

// One line, its check taken off: its text when the check holds.
std::optional<std::string_view> Checked(std::string_view line, uint32_t previous, uint32_t& check) {
  // The text has tabs of its own, so only the last one marks off the check.
  const size_t tab = line.rfind(kSeparator);
  if (tab == std::string_view::npos) return std::nullopt;
  const std::optional<uint32_t> stated = ReadHex(line.substr(tab + 1));
  const std::string_view text = line.substr(0, tab);
  // Must be the same calculation as in JournalLines::Line: the previous check enters as its eight
  // hexadecimal digits, not as four raw bytes.
  if (!stated || *stated != Crc32(text, Crc32(Hex(previous)))) return std::nullopt;
  check = *stated;
  return text;
}

// Reads one record into `j`; false with `damage` set when it is no record
// of a journal (or one that cannot stand where it is).
bool ReadRecord(std::string_view text, JournalContents& j, std::string& damage) {
  const std::vector<std::string_view> f = Fields(text);
  const std::string_view key = f[0];
  if (key == kHeaderKey) {
    damage = "its first line is repeated";
    return false;
  }
  if (!j.committed) {
    // Temps and lengths must all come before the first step; one that follows a step is damage.
    const bool stepsBegun = !j.steps.empty();
    if (key == kTempKey && f.size() == 2 && IsPath(f[1]) && !stepsBegun) {
      j.temps.emplace_back(f[1]);
      return true;
    }
    if (key == kLengthKey && f.size() == 3 && IsPath(f[2]) && !stepsBegun) {
      // A number that does not read falls through to the damage message at the end of this block.
      if (auto n = ReadNumber(f[1], true)) {
        j.lengths.push_back({std::string(f[2]), *n});
        return true;
      }
    }
    if (key == kReplaceKey && f.size() == 3 && IsPath(f[1]) && IsPath(f[2])) {
      j.steps.emplace_back(ReplaceStep{std::string(f[1]), std::string(f[2])});
      return true;
    }
    if (key == kDeleteKey && f.size() == 2 && IsPath(f[1])) {
      j.steps.emplace_back(DeleteStep{std::string(f[1])});
      return true;
    }
    if (key == kHandOverKey && f.size() == 6 && IsPath(f[1]) && IsPath(f[2]) && IsPath(f[3]) && IsPath(f[5])) {
      const auto readUpTo = ReadNumber(f[4]);
      bool second = false;
      // A run can hold only one hand-over: the marks after COMMIT do not say which step they
      // belong to.
      for (const JournalStep& s : j.steps) second = second || std::holds_alternative<HandOverStep>(s);
      if (readUpTo && !second) {
        j.steps.emplace_back(HandOverStep{std::string(f[1]), std::string(f[2]), std::string(f[3]),
                                          static_cast<uint64_t>(*readUpTo), std::string(f[5])});
        return true;
      }
    }
    if (key == kCommitKey && f.size() == 1) {
      j.committed = true;
      return true;
    }
    damage = "a line before its COMMIT line is no record of a run";
    return false;
  }
  // After the commit point only the marks of the month end's progress.
  bool handOver = false;
  for (const JournalStep& s : j.steps) handOver = handOver || std::holds_alternative<HandOverStep>(s);
  // Once DONE has been read, no further line is accepted, not even a repeated mark.
  if (handOver && !j.handedOver) {
    if (key == kSavedKey && f.size() == 3) {
      const auto tail = ReadNumber(f[1]), from = ReadNumber(f[2]);
      if (tail && from) {
        // The last two SAVED marks are kept. The cut check is dropped because a CUT mark belongs
        // to the SAVED before it; a new SAVED needs a new CUT.
        j.savedBefore = j.saved;
        j.saved = HandOverSaved{static_cast<uint64_t>(*tail), static_cast<uint64_t>(*from)};
        j.cutCheck.reset();
        return true;
      }
    }
    if (key == kCutKey && f.size() == 2 && j.saved) {
      if (auto check = ReadHex(f[1])) {
        j.cutCheck = *check;
        return true;
      }
    }
    if (key == kDoneKey && f.size() == 2 && f[1] == kHandOverKey) {
      j.handedOver = true;
      return true;
    }
  }
  damage = "a line after its COMMIT line is not one the run writes there";
  return false;
}

}  // namespace

// Inverting at both ends lets a sum be continued: Crc32(b, Crc32(a)) equals the CRC-32 of a
// followed by b. The default of 0 starts a new sum.
uint32_t Crc32(std::string_view bytes, uint32_t crc) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  uint32_t c = crc ^ 0xFFFFFFFFu;
  for (char ch : bytes) c = table[(c ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// On damage the contents stay empty, whatever was read before it. Bytes that are empty or end
// within the first line give neither contents nor damage.
JournalReading ParseJournal(std::string_view bytes) {
  JournalReading reading;
  JournalContents j;
  // The chain starts from 0, as in a JournalLines made without an argument.
  uint32_t check = 0;
  uint64_t at = 0;
  int number = 0;
  bool begun = false;
  while (at < bytes.size()) {
    const size_t lf = bytes.find('\n', at);
    const bool whole = lf != std::string_view::npos;
    std::string_view line = bytes.substr(at, whole ? lf - at : std::string_view::npos);
    // The CR is taken off before the check, which covers only the text; this also serves a last
    // line that has its CR but lost its LF.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++number;
    uint32_t lineCheck = 0;
    const std::optional<std::string_view> text = Checked(line, check, lineCheck);
    if (!text) {
      // A last line cut short is as if it was never written; any other
      // line that fails its check is damage.
      if (!whole) break;
      reading.damage = "line " + std::to_string(number) + " fails its check";
      return reading;
    }
    if (!begun) {
      const std::vector<std::string_view> f = Fields(*text);
      if (f.size() != 2 || f[0] != kHeaderKey || !IsRunId(f[1])) {
        reading.damage = "its first line does not name a run";
        return reading;
      }
      j.runId = std::string(f[1]);
      begun = true;
    } else if (!ReadRecord(*text, j, reading.damage)) {
      reading.damage = "line " + std::to_string(number) + ": " + reading.damage;
      return reading;
    }
    // A last line whose line end was lost, but whose check holds, was
    // written whole.
    check = lineCheck;
    at = whole ? lf + 1 : bytes.size();
    // A last line that ends right after its check lacks "\r\n"; one that ends after its CR lacks
    // only "\n".
    j.lineEndMissing = whole ? "" : bytes.back() == '\r' ? "\n" : "\r\n";
    j.wholeLength = at;
    j.lastCheck = check;
  }
  if (begun) reading.contents = std::move(j);
  return reading;
}

// Each call moves the chain on, so a line that is made but not written breaks the check of the
// lines after it. The first line of a new journal is checked as "00000000" followed by its text.
std::string JournalLines::Line(std::initializer_list<std::string_view> fields) {
  std::string text;
  for (std::string_view f : fields) {
    // Relies on the first field, the key, not being empty; otherwise the tab after it would be
    // left out.
    if (!text.empty()) text += kSeparator;
    text.append(f);
  }
  check_ = Crc32(text, Crc32(Hex(check_)));
  return text + kSeparator + Hex(check_) + "\r\n";
}

std::string JournalLines::Header(std::string_view runId) { return Line({kHeaderKey, runId}); }
std::string JournalLines::Temp(std::string_view path) { return Line({kTempKey, path}); }
// The number stands before the path, as ReadRecord expects; a length of -1 is written as "-1", the
// one negative number ReadNumber takes.
std::string JournalLines::Length(const NotedLength& noted) {
  return Line({kLengthKey, std::to_string(noted.length), noted.path});
}

// The order of the fields must match the positions ReadRecord reads. For a hand-over these are the
// log, the new log, the tail, the number and the archive, six fields with the key.
std::string JournalLines::Step(const JournalStep& step) {
  if (const auto* r = std::get_if<ReplaceStep>(&step)) return Line({kReplaceKey, r->temp, r->path});
  if (const auto* d = std::get_if<DeleteStep>(&step)) return Line({kDeleteKey, d->path});
  const auto& h = std::get<HandOverStep>(step);
  return Line({kHandOverKey, h.log, h.newLog, h.tail, std::to_string(h.readUpTo), h.archive});
}

std::string JournalLines::Commit() { return Line({kCommitKey}); }
std::string JournalLines::Saved(const HandOverSaved& saved) {
  return Line({kSavedKey, std::to_string(saved.tailLength), std::to_string(saved.boardFrom)});
}
std::string JournalLines::Cut(uint32_t staleCheck) { return Line({kCutKey, Hex(staleCheck)}); }
std::string JournalLines::HandedOver() { return Line({kDoneKey, kHandOverKey}); }

}  // namespace kalo
