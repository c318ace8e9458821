// How the program's memory is managed between the phases of a run.
#pragma once

namespace kalo {

// Keeps the memory a phase frees for the phases after it, instead of giving
// it back to the system: large blocks (the user totals, the user table, the
// rankings' places) are then taken from memory already in use rather than
// from new pages, each of which costs a fault when first written (14
// microseconds each on the project's virtual machine). Measured on the
// benchmark month (20,000 users), runs alternating with and without it: a
// run that finds 100 new calls 34.9 against 37.4 ms (best of 21; 773
// against 1,038 page faults); with bench/mechanisms.py (best of 9) a first
// run 116 against 126 ms, over the month of 20,000 new users 136 against
// 139 ms; the peak memory 8 against 6 MB.
// It changes nothing a run writes (the tests run without it). Called once,
// at the start, before any thread is started.
void KeepFreedMemoryForReuse();

}  // namespace kalo
