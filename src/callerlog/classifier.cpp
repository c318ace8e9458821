#include "callerlog/classifier.h"

#include "driver/run.h"

namespace kalo {

// Not built yet.
int ClassifyEvent(Run&, ScanState&) { return 0; }

}  // namespace kalo
