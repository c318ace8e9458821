#include "config/state.h"

#include "driver/run.h"

namespace kalo {

// Not built yet.
void LoadState(Run&) {}
void SaveState(Run&, int) {}

}  // namespace kalo
