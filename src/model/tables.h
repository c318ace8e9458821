// The door table and the bulletin table: slots 0 to 1000, created with
// every byte zero. Their entries are also the records of KALODOOR.LOG and
// KALOBULL.LOG.
#pragma once

#include <cstdint>
#include <vector>

#include "model/settings.h"

namespace kalo {

// A door: the table is a list, in slots 1 upward in the order the doors
// were added; the first slot whose name is all NUL ends it, and slot 0 is
// never written (it is the all-NUL pattern).
struct DoorEntry {
  char doorName[8];
  char doorDescription[20];
  int16_t timesEntered;
};

// A bulletin: bulletin n lives in slot n.
struct BulletinEntry {
  int16_t bulletinNumber;  // 0 until the bulletin is first read this month
  int16_t mainReads;
  char mainDescription[20];
  int16_t doorReads;
  char doorBulletinDescription[20];
};

using DoorTable = std::vector<DoorEntry>;
using BulletinTable = std::vector<BulletinEntry>;

// A table of slots 0 to 1000 with every byte zero.
DoorTable NewDoorTable();
BulletinTable NewBulletinTable();

// Main or door bulletins: the two halves of a bulletin entry.
enum class BulletinKind { Main, Door };

// Orders slots 1 to 1000 from the most used to the least; entries used
// equally often keep their order.
void RankDoorsByUse(DoorTable& doors);
void RankBulletinsByReads(BulletinTable& bulletins, BulletinKind kind);

// The reads and the description of one kind of an entry.
int16_t ReadsOf(const BulletinEntry& e, BulletinKind kind);
const char (&DescriptionOf(const BulletinEntry& e, BulletinKind kind))[20];

}  // namespace kalo
