/*
 * Creates the door and bulletin tables with 1001 zeroed entries, so that slot 1000 exists, and
 * ranks them in place by one count.
 */
#include "model/tables.h"

#include <algorithm>

namespace kalo {

DoorTable NewDoorTable() { return DoorTable(kTableCapacity + 1, DoorEntry{}); }

BulletinTable NewBulletinTable() { return BulletinTable(kTableCapacity + 1, BulletinEntry{}); }

void RankDoorsByUse(DoorTable& doors) {
  // Slot 0 stays out of the sort. A listed door with 0 uses keeps its place ahead of the empty
  // slots.
  std::stable_sort(doors.begin() + 1, doors.end(),
                   [](const DoorEntry& x, const DoorEntry& y) { return x.timesEntered > y.timesEntered; });
}

int16_t ReadsOf(const BulletinEntry& e, BulletinKind kind) {
  return kind == BulletinKind::Main ? e.mainReads : e.doorReads;
}

const char (&DescriptionOf(const BulletinEntry& e, BulletinKind kind))[20] {
  return kind == BulletinKind::Main ? e.mainDescription : e.doorBulletinDescription;
}

void RankBulletinsByReads(BulletinTable& bulletins, BulletinKind kind) {
  // Afterwards a bulletin's slot is its rank, and its number must be read from bulletinNumber.
  std::stable_sort(bulletins.begin() + 1, bulletins.end(), [kind](const BulletinEntry& x, const BulletinEntry& y) {
    return ReadsOf(x, kind) > ReadsOf(y, kind);
  });
}

}  // namespace kalo
