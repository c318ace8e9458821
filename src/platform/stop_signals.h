// The signals that ask a run to stop (SIGINT, SIGTERM, SIGHUP): the run
// notices at its next file operation and stops as after an error, so that
// nothing is left half done. A closed standard output (SIGPIPE) never
// stops a run. On Windows: Ctrl-C, Ctrl-Break and the closing of the
// console, as SIGINT, SIGBREAK and SIGTERM.
#pragma once

#include <string>

namespace kalo {

// Installs the handlers; called once at program start.
void CatchStopSignals();
// The signal that asked the run to stop; 0 when none did.
int StopSignal();
// Asks the run to stop as `signal` would (for tests).
void RequestStop(int signal);
// "SIGTERM" and so on.
std::string StopSignalName(int signal);

}  // namespace kalo
