#pragma once

namespace kalo {
struct Run;
// Reads KALOSCOP.CFG into the settings, the door table and the bulletin
// table, then forms the bulletin file names.
void ReadConfiguration(Run& run);
}  // namespace kalo
