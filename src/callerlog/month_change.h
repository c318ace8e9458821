#pragma once

namespace kalo {
struct Run;
// The month end: archives the callers log, puts NEW.LOG in its place,
// copies the new-user list under the month's name.
void RunMonthEndCommands(Run& run);
// Announces the month change and rotates the month's files.
void AnnounceMonthChange(Run& run);
}  // namespace kalo
