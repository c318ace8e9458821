// The door usage bulletin and the two bulletins-read bulletins: each lists
// its ranked table's entries with a bar, the share and the count.

#include <algorithm>
#include <string>
#include <vector>

#include "bulletins/common_lines.h"
#include "bulletins/statistics_bulletins.h"
#include "text/basic_text.h"
#include "text/number_text.h"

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

// Title, column header and the rows of the entries that have a count.
void WriteRanking(BulletinWriter& w, const std::string& title, const std::string& header,
                  const std::vector<Ranked>& slots) {
  const AnsiSequences& a = Ansi();
  const bool color = w.ColorPass();

  float total = 0;
  for (const Ranked& r : slots) total += r.count;
  std::vector<int> shares;
  for (const Ranked& r : slots) shares.push_back(SharePercent(r.count, total));
  const int scale = FindScale(shares.data(), static_cast<int>(shares.size()), 40);

  std::string line = CenterTitle(title);
  if (color) {
    const std::string bar = a.whiteOnRed + line + a.reset;
    line = a.clear + w.DrawColor() + bar;
  }
  w.Line(line);

  line = PadRight(header, 79);
  if (color) {
    const std::string bar = a.whiteOnBlue + line + a.reset;
    line = w.DrawColor() + bar;
  }
  w.Line(line);

  for (size_t i = 0; i < slots.size(); ++i) {
    const Ranked& r = slots[i];
    if (!(r.count >= 1) || r.hidden) continue;
    const std::string text = r.label + Bar(w.BarChar(), shares[i] / scale) +
                             NumberText(static_cast<float>(shares[i])) + "%" + " (" + TrimmedNumberText(r.count) +
                             ")";
    w.Line(w.DrawColor() + text);
  }
}

}  // namespace

void WriteDoorUsage(BulletinServices& services, const Settings& settings, const DoorTable& doors, uint64_t records) {
  PassOptions options;
  options.bars = true;
  BulletinWriter(services, settings.bulletins[kDoorUseBull]).Write(options, [&](BulletinWriter& w) {
    std::vector<Ranked> slots;
    for (uint64_t slot = 1; slot <= records && slot <= static_cast<uint64_t>(kTableCapacity); ++slot) {
      const DoorEntry& d = doors[slot];
      const std::string label = Shown(d.doorName, 8) + " " + Shown(d.doorDescription, 20);
      slots.push_back({PadRight(label, 31), static_cast<float>(d.timesEntered), Hidden(d.doorDescription)});
    }
    WriteRanking(w, "The Most Popular Doors On " + settings.bbsName,
                 "Door  Door Description" + std::string(9, ' ') + "Percentage Of Use" + " And (Times Entered)", slots);
  });
}

void RankBulletinsForReading(Console& console, BulletinTable& bulletins, BulletinKind kind) {
  RankBulletinsByReads(bulletins, kind);
  for (int slot = 1; slot <= kTableCapacity; ++slot) {
    if (slot % 10 == 0) console.Dot();
  }
  console.PrintLine();
}

void WriteBulletinsRead(BulletinServices& services, const Settings& settings, const BulletinTable& table,
                        BulletinKind kind, uint64_t records) {
  const bool main = kind == BulletinKind::Main;
  PassOptions options;
  options.bars = true;
  BulletinWriter(services, settings.bulletins[main ? kMainBullBull : kDoorBullBull])
      .Write(options, [&](BulletinWriter& w) {
        std::vector<Ranked> slots;
        for (uint64_t slot = 1; slot <= records && slot <= static_cast<uint64_t>(kTableCapacity); ++slot) {
          const BulletinEntry& e = table[slot];
          std::string number = TrimmedNumberText(static_cast<float>(e.bulletinNumber));
          PadNumberField(number);
          const char(&description)[20] = DescriptionOf(e, kind);
          slots.push_back({PadRight(number + Shown(description, 20), 30), static_cast<float>(ReadsOf(e, kind)),
                           Hidden(description)});
        }
        WriteRanking(w,
                     std::string("The Most Read ") + (main ? "Main" : "Door") + " Bulletins On " + settings.bbsName,
                     " Bltn Bulletin Description" + std::string(4, ' ') + "Percentage Read" + " And (Times Read)",
                     slots);
      });
}

}  // namespace kalo
