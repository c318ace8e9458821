#include "callerlog/daily_data_logs.h"

#include "driver/run.h"

namespace kalo {

// Not built yet.
void LoadDailyDataLogs(Run&) {}

}  // namespace kalo
