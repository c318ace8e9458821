#include "config/configuration.h"

#include "driver/run.h"

namespace kalo {

// Not built yet.
void ReadConfiguration(Run&) {}

}  // namespace kalo
