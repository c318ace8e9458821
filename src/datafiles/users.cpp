#include "datafiles/users.h"

#include "driver/run.h"

namespace kalo {

// Not built yet.
void LoadUserTable(Run&) {}
void RankUsers(Run&, int) {}
void SaveUserTable(Run&) {}
void FillTopUploaders(Run&) {}
void FillTopDownloaders(Run&) {}

}  // namespace kalo
