// The run: the fixed sequence of phases from program start to the end.
#pragma once

#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"

namespace kalo {

struct RunOutcome {
  int exitCode = 0;
  std::string error;  // the message of a run that stopped (exit code 1)
};

// Runs the whole sequence on the given platform. A failure ends the run at
// once: the message is shown in the text area and returned; the windows
// stay as they are.
RunOutcome RunKaloscope(FileSystem& fs, Console& console, Clock& clock, Random& random);

}  // namespace kalo
