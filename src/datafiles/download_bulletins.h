/*
 * Declares the two download bulletin writers; WriteTopDownloads overwrites table slots that
 * WriteMostPopularFiles reads.
 */
#pragma once

namespace kalo {
struct Run;
void WriteMostPopularFiles(Run& run);
void WriteTopDownloads(Run& run);
}  // namespace kalo
