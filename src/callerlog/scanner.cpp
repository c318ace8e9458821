#include "callerlog/scanner.h"

#include "driver/run.h"

namespace kalo {

// Not built yet.
void ScanCallersLog(Run&, LineReader&, WriteStream&) {}

}  // namespace kalo
