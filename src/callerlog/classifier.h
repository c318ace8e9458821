#pragma once

#include <string>
#include <string_view>

#include "callerlog/log_line_facts.h"
#include "callerlog/scan_state.h"

namespace kalo {
struct Run;
// Counts the event line in scan.LogLine and returns its display colour
// (0: not recognised). After an upload line scan.LogLine holds the next
// raw line of the log.
int ClassifyEvent(Run& run, ScanState& scan);
// The same, with what the line's text tells known beforehand.
int ClassifyEvent(Run& run, ScanState& scan, LogLineFacts facts);
}  // namespace kalo
