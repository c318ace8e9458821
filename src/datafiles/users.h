// Loading, ranking and saving KALOUSER.LOG, and the top-user table.
#pragma once

namespace kalo {
struct Run;
void LoadUserTable(Run& run);
// Sorts slots 1 to userCount by the key of `mode` (1 calls, 2 minutesOnline,
// 3 filesUploaded, 4 filesDownloaded, 5 doorsEntered), highest first.
void RankUsers(Run& run, int mode);
void SaveUserTable(Run& run);
void FillTopUploaders(Run& run);
void FillTopDownloaders(Run& run);
}  // namespace kalo
