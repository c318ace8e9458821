// The top-user table: the ten highest uploaders and the ten highest
// downloaders of the month, for the top uploaders and downloaders bulletin.
#pragma once

#include <cstdint>

#include "model/user_record.h"

namespace kalo {

// A user's name and one count.
struct TopUserEntry {
  char userName[30];
  int16_t count;
};

// Every byte zero until first filled.
struct TopUsers {
  TopUserEntry uploaders[10] = {};
  TopUserEntry downloaders[10] = {};
};

// The first ten users of the current ranking (by uploads, by downloads) as
// the top uploaders or top downloaders: a user with a count above 0 is
// named, the others leave a blank name and 0; entries past the number of
// users keep what they held.
void FillTopUploaders(const UserTable& users, TopUsers& top);
void FillTopDownloaders(const UserTable& users, TopUsers& top);

}  // namespace kalo
