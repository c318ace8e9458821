#pragma once

namespace kalo {
struct Run;
void WriteOverallStatistics(Run& run);
void WriteUsageBulletin(Run& run);
void WriteNewUsersBulletin(Run& run);
void WriteDoorUsage(Run& run);
// kind 1 main bulletins, 2 door bulletins.
void WriteBulletinsRead(Run& run, int kind);
}  // namespace kalo
