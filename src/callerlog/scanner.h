#pragma once

#include <cstdint>
#include <string_view>

#include "callerlog/scan_state.h"

namespace kalo {
struct Run;
// Reads the callers log from its first line to its end, counting the calls
// that earlier runs have not counted.
void ScanCallersLog(Run& run, LineReader& log, WriteStream& uploads);
}  // namespace kalo
