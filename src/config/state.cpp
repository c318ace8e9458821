#include "config/state.h"

#include <string>
#include <vector>

#include "config/settings.h"
#include "driver/run.h"
#include "platform/basic_text.h"
#include "platform/number_text.h"
#include "platform/record_file.h"
#include "platform/text_file.h"

namespace kalo {

namespace {

const char* const kStateFile = "KALOSCOP.DAT";
const char* const kBulletinLog = "KALOBULL.LOG";
const char* const kDoorLog = "KALODOOR.LOG";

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
        throw RunError(std::string(kStateFile) + ": the file ends after " +
                       std::to_string(taken_) + " of the 92 values that follow its first line");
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

// Each record of KALOBULL.LOG goes to the slot of its own bulletin number:
// it is read into slot 0 and then exchanged with that slot.
void LoadBulletinLog(Run& run) {
  RecordFile file(run.fs, kBulletinLog, kBulletinEntrySize);
  const uint64_t count = file.Count();
  std::string bytes;
  for (uint64_t k = 1; k <= count; ++k) {
    bytes = file.Read(k);
    run.bulletins[0] = DecodeBulletinEntry(bytes.data());
    const int number = run.bulletins[0].bulletinNumber;
    if (number < 0 || number > kTableCapacity) {
      throw RunError(std::string(kBulletinLog) + ": record " + std::to_string(k) +
                     " is for bulletin " + std::to_string(number) +
                     ", but bulletins are numbered 0 to 1000");
    }
    std::swap(run.bulletins[0], run.bulletins[static_cast<size_t>(number)]);
  }
  file.Close();
}

// KALODOOR.LOG fills the door table from slot 1 on, in file order.
void LoadDoorLog(Run& run) {
  RecordFile file(run.fs, kDoorLog, kDoorEntrySize);
  const uint64_t count = file.Count();
  if (count > static_cast<uint64_t>(kTableCapacity)) {
    throw RunError(std::string(kDoorLog) + ": holds " + std::to_string(count) +
                   " doors, but the door table has room for 1000");
  }
  std::string bytes;
  for (uint64_t k = 1; k <= count; ++k) {
    bytes = file.Read(k);
    run.doors[static_cast<size_t>(k)] = DecodeDoorEntry(bytes.data());
  }
  file.Close();
}

std::string JoinValues(const float* values, int count) {
  std::string line;
  for (int k = 0; k < count; ++k) {
    if (k > 0) line += ",";
    line += NumberText(values[k]);
  }
  return line;
}

}  // namespace

void LoadState(Run& run) {
  MonthlyState& s = run.state;
  std::string first = "0";
  TouchFile(run.fs, kStateFile);
  LineReader reader(run.fs.OpenRead(kStateFile));
  if (!reader.AtEnd()) reader.ReadLine(first);

  // No last caller: the month starts from zero and nothing else is loaded.
  if (TextToNumber(first) < 1) return;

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
  values.Fill(s.BaudCalls, 11);
  values.Fill(s.WeekdayCalls, 8);
  values.Fill(s.HourlyCalls, 24);
  values.Fill(&s.EventCounters[1], 22);
  values.Fill(&s.EventCounters[23], 22);

  LoadBulletinLog(run);
  LoadDoorLog(run);

  const int day = TodayDay(run);
  if (static_cast<float>(day) >= s.HighestRunDay) s.HighestRunDay = static_cast<float>(day);
}

void SaveState(Run& run, int monthChanged) {
  MonthlyState& s = run.state;
  const bool zero = monthChanged == 1;
  std::vector<std::string> lines;
  lines.push_back(NumberText(s.LastCallerNumber) + "," + NumberText(s.HighestCallerNumber));
  lines.push_back(zero ? "0,0,0"
                       : NumberText(s.PeriodStartDate) + "," + NumberText(s.PeriodStartTime) + "," +
                             NumberText(s.HighestRunDay));
  lines.push_back(zero ? "0,0" : NumberText(s.LastCallDate) + "," + NumberText(0));

  struct Group {
    float* values;
    int count;
  };
  const Group groups[] = {{s.BaudCalls, 11},          {s.WeekdayCalls, 8},
                          {s.HourlyCalls, 24},        {&s.EventCounters[1], 22},
                          {&s.EventCounters[23], 22}, {&s.EventCounters[45], 22}};
  for (const Group& g : groups) {
    if (zero) {
      for (int k = 0; k < g.count; ++k) g.values[k] = 0;
    }
    lines.push_back(JoinValues(g.values, g.count));
  }

  // Written to a new file and then put in place, so that a failure half way
  // never leaves a cut state file (which would restart the month from zero).
  ReplaceFileWhole(run.fs, kStateFile, JoinDosLines(lines));
}

}  // namespace kalo
