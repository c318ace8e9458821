// Heading lines that more than one statistics bulletin shows.
#pragma once

#include <string>

namespace kalo {

// The 72-character "Period Starting" ... "Period Ending" text centred in
// 79; with showNewUsers, "New Users = " and the count are written over it
// from character 32 on.
std::string PeriodLine(float newUsers, bool showNewUsers);

// `BarChar` repeated `length` times (nothing for a length below 1).
std::string Bar(const std::string& barChar, int length);

// The smallest scale from 1 up at which no bar floor(share / scale) of
// `shares` is longer than `limit`.
int FindScale(const int* shares, int count, int limit);

}  // namespace kalo
