#include "callerlog/month_change.h"

#include "driver/run.h"

namespace kalo {

// Not built yet.
void RunMonthEndCommands(Run&) {}
void AnnounceMonthChange(Run&) {}

}  // namespace kalo
