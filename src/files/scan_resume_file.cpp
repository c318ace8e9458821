#include "files/scan_resume_file.h"

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_commands.h"
#include "platform/line_reader.h"
#include "platform/text_file.h"

namespace kalo {

namespace {

// A DOS text file of five lines:
//   KALOSCOPE RESUME 1
//   STATE <fingerprint of KALOSCOP.DAT, 16 hexadecimal digits>
//   LOG <offset> <head fingerprint> <tail fingerprint>
//   CALLS <records> <last number> <number before>
//   LOWEST <0 or 1: a logon was met> <lowest number>
// Numbers in decimal, call numbers as the shortest text that reads back as
// the same single-precision value.
const char* const kFile = "KALOSCAN.DAT";
const char* const kFirstLine = "KALOSCOPE RESUME 1";

std::string Hex(uint64_t v) {
  char text[17];
  const auto end = std::to_chars(text, text + sizeof text, v, 16).ptr;
  return std::string(16 - static_cast<size_t>(end - text), '0') + std::string(text, end);
}

std::string Decimal(uint64_t v) { return std::to_string(v); }

std::string Float(float v) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
}

// The words of a line after its key; empty when the key is another.
std::vector<std::string_view> Words(std::string_view line, std::string_view key) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    const size_t blank = line.find(' ', at);
    const size_t end = blank == std::string_view::npos ? line.size() : blank;
    words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  if (words.empty() || words[0] != key) return {};
  words.erase(words.begin());
  return words;
}

template <typename T>
bool Read(std::string_view word, T& value, int base = 10) {
  const char* end = word.data() + word.size();
  std::from_chars_result r;
  if constexpr (std::is_same_v<T, float>) {
    r = std::from_chars(word.data(), end, value);
  } else {
    r = std::from_chars(word.data(), end, value, base);
  }
  return r.ec == std::errc() && r.ptr == end && !word.empty();
}

}  // namespace

std::optional<ScanResume> LoadScanResume(FileSystem& fs, uint64_t stateFingerprint) {
  if (!fs.Exists(kFile)) return std::nullopt;
  std::vector<std::string> lines;
  {
    LineReader reader(fs.OpenRead(kFile), LineReader::ReadAhead::No, LineReader::LastLine::LeftUnlessEnded);
    std::string line;
    while (lines.size() < 6 && reader.ReadLine(line)) lines.push_back(line);
  }
  // Anything but the whole file as it was written: read the log whole.
  if (lines.size() != 5 || lines[0] != kFirstLine) return std::nullopt;
  const auto state = Words(lines[1], "STATE");
  const auto log = Words(lines[2], "LOG");
  const auto calls = Words(lines[3], "CALLS");
  const auto lowest = Words(lines[4], "LOWEST");
  ScanResume r;
  uint64_t savedState = 0;
  int anyLogon = 0;
  const bool whole = state.size() == 1 && Read(state[0], savedState, 16) && log.size() == 3 &&
                     Read(log[0], r.offset) && Read(log[1], r.headFingerprint, 16) &&
                     Read(log[2], r.tailFingerprint, 16) && calls.size() == 3 && Read(calls[0], r.callRecords) &&
                     Read(calls[1], r.lastCallNumber) && Read(calls[2], r.callNumberBefore) && lowest.size() == 2 &&
                     Read(lowest[0], anyLogon) && (anyLogon == 0 || anyLogon == 1) &&
                     Read(lowest[1], r.lowestCallNumber);
  if (!whole || savedState != stateFingerprint) return std::nullopt;
  r.anyLogon = anyLogon == 1;
  return r;
}

void SaveScanResume(FileSystem& fs, const ScanResume& r, uint64_t stateFingerprint) {
  ReplaceFileWhole(fs, kFile,
                   JoinDosLines({kFirstLine, "STATE " + Hex(stateFingerprint),
                                 "LOG " + Decimal(r.offset) + " " + Hex(r.headFingerprint) + " " +
                                     Hex(r.tailFingerprint),
                                 "CALLS " + Decimal(r.callRecords) + " " + Float(r.lastCallNumber) + " " +
                                     Float(r.callNumberBefore),
                                 "LOWEST " + std::string(r.anyLogon ? "1" : "0") + " " + Float(r.lowestCallNumber)}));
}

void RemoveScanResume(FileSystem& fs) { RemoveFile(fs, kFile); }

}  // namespace kalo
