#include "datafiles/download_bulletins.h"

#include "driver/run.h"

namespace kalo {

// Not built yet.
void WriteMostPopularFiles(Run&) {}
void WriteTopDownloads(Run&) {}

}  // namespace kalo
