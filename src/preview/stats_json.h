// stats.json: the figures of the board's site for scripts and other
// sites, under the schema docs/stats.schema.json describes ("schema":
// "kaloscope-stats", "version": 1). Any change of the members, or of what
// one means, comes with the next version number (and its schema).
#pragma once

#include <string>

#include "preview/board_figures.h"

namespace kalo::preview {

constexpr int kStatsVersion = 1;

// The whole file, UTF-8, one member a line.
std::string StatsJson(const BoardFigures& figures);

}  // namespace kalo::preview
