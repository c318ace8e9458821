#include "datafiles/ranking_bulletins.h"

#include "driver/run.h"

namespace kalo {

// Not built yet.
void WriteCallersBulletin(Run&) {}
void WriteTopUsers(Run&) {}
void WriteUpDownBulletin(Run&) {}

}  // namespace kalo
