#include "datafiles/downloads.h"

#include "driver/run.h"

namespace kalo {

// Not built yet.
void SaveMonthDownloads(Run&) {}
void UpdateTopThousand(Run&) {}

}  // namespace kalo
