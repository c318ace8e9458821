#include "files/state_file.h"

#include <string>
#include <vector>

#include "platform/file_commands.h"
#include "platform/line_reader.h"
#include "platform/text_file.h"
#include "text/basic_text.h"
#include "text/fingerprint.h"
#include "text/number_text.h"

namespace kalo {

namespace {

const char* const kStateFile = "KALOSCOP.DAT";

// The values after the first line of the state file, one at a time. A value
// runs up to the next comma or line end, so an empty line is one value and
// a line ending in a comma has an empty last value; each reads like the
// number it begins with.
class ValueStream {
 public:
  explicit ValueStream(LineReader& reader) : reader_(reader) {}

  float Next() {
    if (!pending_) {
      if (!reader_.ReadLine(line_)) {
        throw RunError(kStateFile, "the file ends after " + std::to_string(taken_) +
                                       " of the 92 values that follow its first line");
      }
      pos_ = 0;
      pending_ = true;
    }
    size_t comma = line_.find(',', pos_);
    std::string value;
    if (comma == std::string::npos) {
      value = line_.substr(pos_);
      pending_ = false;
    } else {
      value = line_.substr(pos_, comma - pos_);
      pos_ = comma + 1;
    }
    ++taken_;
    return TextToNumber(value);
  }

  void Fill(float* values, int count) {
    for (int k = 0; k < count; ++k) values[k] = Next();
  }

 private:
  LineReader& reader_;
  std::string line_;
  size_t pos_ = 0;
  bool pending_ = false;  // part of line_ is still to be read
  int taken_ = 0;
};

// True when the text begins with a number (blanks in front allowed).
bool BeginsWithNumber(std::string_view text) {
  text = TrimLeftView(text);
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  if (!text.empty() && text[0] == '.') text.remove_prefix(1);
  return !text.empty() && text[0] >= '0' && text[0] <= '9';
}

[[noreturn]] void Damaged(const std::string& what) {
  throw RunError(kStateFile, what +
                                 ", so the month's counts cannot go on from it. Put back a copy of it, or, to count "
                                 "the month afresh from the callers log, delete it together with KALOUSER.LOG, "
                                 "KALODOOR.LOG and KALOBULL.LOG");
}

std::string JoinValues(const float* values, int count) {
  std::string line;
  for (int k = 0; k < count; ++k) {
    if (k > 0) line += ",";
    line += StoredNumberText(values[k]);
  }
  return line;
}

uint64_t FingerprintOfFile(FileSystem& fs) {
  auto in = fs.OpenRead(kStateFile);
  char piece[4096];
  uint64_t f = kFingerprintStart;
  for (size_t n; (n = in->Read(piece, sizeof piece)) > 0;) f = Fingerprint(std::string_view(piece, n), f);
  return f;
}

}  // namespace

LoadedState LoadStateFile(FileSystem& fs, int todayDay) {
  LoadedState loaded;
  // A missing state file starts the month from zero (it is written at the
  // end of the run); an empty or unreadable one would start it again, so
  // that every call already counted is counted twice: it stops the run.
  if (!fs.Exists(kStateFile)) return loaded;
  MonthlyState& s = loaded.state;
  std::string first;
  LineReader reader(fs.OpenRead(kStateFile));
  if (!reader.ReadLine(first)) Damaged("the state file is empty");
  if (!BeginsWithNumber(first)) Damaged("the state file's first line holds no number");

  // No last caller: the month starts from zero and nothing else is loaded.
  if (TextToNumber(first) < 1) return loaded;

  // Line 1: the last caller counted and the highest caller seen.
  const int comma = Instr(first, ",");
  if (comma > 0) {
    s.HighestCallerNumber = TextToNumber(Mid(first, comma + 1));
    first = Left(first, comma - 1);
  }
  s.LastCallerNumber = TextToNumber(first);
  if (s.HighestCallerNumber == 0) s.HighestCallerNumber = s.LastCallerNumber;

  // Lines 2 to 8 as one stream of 92 values; line 9 is never read, so
  // counters 45 to 66 start each run from zero.
  ValueStream values(reader);
  s.PeriodStartDate = values.Next();
  s.PeriodStartTime = values.Next();
  s.HighestRunDay = values.Next();
  s.LastCallDate = values.Next();
  values.Next();  // reserved, always 0
  values.Fill(s.BaudCalls, kSpeedClassCount);
  values.Fill(s.WeekdayCalls, 8);
  values.Fill(s.HourlyCalls, 24);
  values.Fill(s.EventCounters.Slot(1), 22);
  values.Fill(s.EventCounters.Slot(23), 22);

  loaded.found = true;
  loaded.fingerprint = FingerprintOfFile(fs);
  if (static_cast<float>(todayDay) >= s.HighestRunDay) s.HighestRunDay = static_cast<float>(todayDay);
  return loaded;
}

uint64_t SaveStateFile(FileSystem& fs, MonthlyState& s, bool monthChanged) {
  std::vector<std::string> lines;
  // Every value in a form that reads back as itself: a caller number of
  // 10,000,000 or more as all its digits, not the exponent form.
  lines.push_back(StoredNumberText(s.LastCallerNumber) + "," + StoredNumberText(s.HighestCallerNumber));
  lines.push_back(monthChanged ? "0,0,0"
                               : StoredNumberText(s.PeriodStartDate) + "," + StoredNumberText(s.PeriodStartTime) +
                                     "," + StoredNumberText(s.HighestRunDay));
  lines.push_back(monthChanged ? "0,0" : StoredNumberText(s.LastCallDate) + "," + StoredNumberText(0));

  struct Group {
    float* values;
    int count;
  };
  const Group groups[] = {{s.BaudCalls, kSpeedClassCount},      {s.WeekdayCalls, 8},
                          {s.HourlyCalls, 24},                  {s.EventCounters.Slot(1), 22},
                          {s.EventCounters.Slot(23), 22},       {s.EventCounters.Slot(45), 22}};
  for (const Group& g : groups) {
    if (monthChanged) {
      for (int k = 0; k < g.count; ++k) g.values[k] = 0;
    }
    lines.push_back(JoinValues(g.values, g.count));
  }

  // Written to a new file and then put in place, so that a failure half way
  // never leaves a cut state file (which would restart the month from zero).
  const std::string bytes = JoinDosLines(lines);
  ReplaceFileWhole(fs, kStateFile, bytes);
  return Fingerprint(bytes);
}

std::string DeleteStateFile(FileSystem& fs) {
  RemoveFile(fs, kStateFile);
  return kStateFile;
}

}  // namespace kalo
