#pragma once

namespace kalo {
struct Run;
void WriteCallersBulletin(Run& run);
// Top users by hour (sort mode 2) or top door users (sort mode 5).
void WriteTopUsers(Run& run);
void WriteUpDownBulletin(Run& run);
}  // namespace kalo
