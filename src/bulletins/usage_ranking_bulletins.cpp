// The door usage bulletin and the two bulletins-read bulletins: each ranks
// its table from the most to the least used, saves the month's usage to its
// data log and lists the entries with a bar, the share and the count.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "bulletins/common_lines.h"
#include "bulletins/statistics_bulletins.h"
#include "bulletins/writer.h"
#include "driver/run.h"
#include "platform/basic_text.h"
#include "platform/number_text.h"
#include "platform/record_file.h"

namespace kalo {

namespace {

// A description field as the bulletin shows it: a field never set holds
// NUL bytes, which a caller's terminal would drop, pulling the rest of the
// row out of its column; they are shown as blanks.
std::string Shown(const char* field, size_t width) {
  std::string text(field, width);
  std::replace(text.begin(), text.end(), '\0', ' ');
  return text;
}

bool Hidden(const char* description) { return std::string(description, 4) == "SKIP"; }

// One ranked entry of a bulletin: its label part, its count and whether
// its description hides it.
struct Ranked {
  std::string label;
  float count;
  bool hidden;
};

// Title, column header and the rows of slots 1 to n that have a count.
void WriteRanking(Run& run, const std::string& title, const std::string& header, const std::vector<Ranked>& slots) {
  BulletinWriter& w = run.writer;
  const AnsiSequences& a = Ansi(run);
  const bool color = w.ColorPass == 1;

  float total = 0;
  for (const Ranked& r : slots) total += r.count;
  std::vector<int> shares;
  for (const Ranked& r : slots) shares.push_back(SharePercent(r.count, total));
  const int scale = FindScale(shares.data(), static_cast<int>(shares.size()), 40);

  w.BulletinLine = CenterTitle(title);
  if (color) {
    std::string bar = a.AnsiWhiteOnRed + w.BulletinLine + a.AnsiReset;
    w.BulletinLine = a.AnsiClear + RandomColor(run) + bar;
  }
  WriteBulletinLine(run);

  w.BulletinLine = PadRight(header, 79);
  if (color) {
    std::string bar = a.AnsiWhiteOnBlue + w.BulletinLine + a.AnsiReset;
    w.BulletinLine = RandomColor(run) + bar;
  }
  WriteBulletinLine(run);

  for (size_t i = 0; i < slots.size(); ++i) {
    const Ranked& r = slots[i];
    if (!(r.count >= 1) || r.hidden) continue;
    w.ColumnText = r.label + Bar(w.BarChar, shares[i] / scale) + NumberText(static_cast<float>(shares[i])) + "%" +
                   " (" + TrimmedNumberText(r.count) + ")";
    PrefixRandomColor(run);
    w.BulletinLine = w.ColumnText;
    WriteBulletinLine(run);
  }
}

}  // namespace

void WriteDoorUsage(Run& run) {
  std::vector<DoorEntry>& doors = run.doors;

  // Most entered first; doors entered equally often keep their order.
  std::stable_sort(doors.begin() + 1, doors.end(),
                   [](const DoorEntry& x, const DoorEntry& y) { return x.timesEntered > y.timesEntered; });

  // The month's door usage: every door entered, most entered first.
  // The records go over the start of the file, which is replaced whole.
  std::string records;
  for (int slot = 1; slot <= kTableCapacity; ++slot) {
    if (doors[slot].timesEntered > 0) records += EncodeDoorEntry(doors[slot]);
  }
  const uint64_t n = OverwriteRecordsWhole(run.fs, "KALODOOR.LOG", records, kDoorEntrySize);

  PassFrame frame;
  frame.bulletin = kDoorUseBull;
  frame.bars = true;
  WriteBulletinPair(run, frame, [&] {
    std::vector<Ranked> slots;
    for (uint64_t slot = 1; slot <= n && slot <= static_cast<uint64_t>(kTableCapacity); ++slot) {
      const DoorEntry& d = doors[slot];
      std::string label = Shown(d.doorName, 8) + " " + Shown(d.doorDescription, 20);
      slots.push_back({PadRight(label, 31), static_cast<float>(d.timesEntered), Hidden(d.doorDescription)});
    }
    WriteRanking(run, "The Most Popular Doors On " + run.settings.BBSNAME,
                 "Door  Door Description" + std::string(9, ' ') + "Percentage Of Use" + " And (Times Entered)", slots);
  });
}

void WriteBulletinsRead(Run& run, int kind) {
  std::vector<BulletinEntry>& table = run.bulletins;
  const bool main = kind == 1;
  auto count = [main](const BulletinEntry& e) { return main ? e.mainReads : e.doorReads; };
  auto description = [main](const BulletinEntry& e) { return main ? e.mainDescription : e.doorBulletinDescription; };

  // Most read first; bulletins read equally often keep their order.
  std::stable_sort(table.begin() + 1, table.end(),
                   [&](const BulletinEntry& x, const BulletinEntry& y) { return count(x) > count(y); });
  for (int slot = 1; slot <= kTableCapacity; ++slot) {
    if (slot % 10 == 0) run.console.Dot();
  }
  run.console.PrintLine();

  // The month's readings are saved with the main ranking; the door ranking
  // takes the count of entries from the file as it is.
  uint64_t n;
  if (main) {
    // The records go over the start of the file, which is replaced whole.
    std::string records;
    for (int slot = 1; slot < kTableCapacity; ++slot) {
      if (table[slot].bulletinNumber > 0) records += EncodeBulletinEntry(table[slot]);
    }
    n = OverwriteRecordsWhole(run.fs, "KALOBULL.LOG", records, kBulletinEntrySize);
  } else {
    RecordFile file(run.fs, "KALOBULL.LOG", kBulletinEntrySize);
    n = file.Count();
    file.Close();
  }

  PassFrame frame;
  frame.bulletin = main ? kMainBullBull : kDoorBullBull;
  frame.bars = true;
  WriteBulletinPair(run, frame, [&] {
    std::vector<Ranked> slots;
    for (uint64_t slot = 1; slot <= n && slot <= static_cast<uint64_t>(kTableCapacity); ++slot) {
      const BulletinEntry& e = table[slot];
      std::string number = TrimmedNumberText(static_cast<float>(e.bulletinNumber));
      PadNumberField(number);
      slots.push_back(
          {PadRight(number + Shown(description(e), 20), 30), static_cast<float>(count(e)), Hidden(description(e))});
    }
    WriteRanking(run,
                 std::string("The Most Read ") + (main ? "Main" : "Door") + " Bulletins On " + run.settings.BBSNAME,
                 " Bltn Bulletin Description" + std::string(4, ' ') + "Percentage Read" + " And (Times Read)", slots);
  });
}

}  // namespace kalo
