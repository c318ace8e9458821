#include "callerlog/rollover.h"

#include "driver/run.h"

namespace kalo {

// Not built yet.
void StartNewCallersLog(Run&, ScanState&) {}

}  // namespace kalo
