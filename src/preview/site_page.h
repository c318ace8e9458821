// index.html of the board's site: this month so far, the calls per month,
// by hour and by weekday as charts, the top callers and downloads, and the
// pages of the bulletins. One static page: every chart an inline SVG, no
// script, nothing loaded from elsewhere, one column that fits a phone.
#pragma once

#include <string>
#include <vector>

#include "preview/board_figures.h"
#include "preview/html_page.h"

namespace kalo::preview {

// A bar of a chart.
struct ChartBar {
  std::string label;  // under the bar ("" for none)
  std::string tip;    // shown when the bar is pointed at
  int64_t value = 0;
  bool marked = false;  // drawn in the second colour
};

// A bar chart as an inline SVG that scales with the page, the bars scaled
// to the largest value; `valuesOnTop` writes each value over its bar.
std::string BarChart(const std::string& title, const std::vector<ChartBar>& bars, bool valuesOnTop);

// The page; `bulletins` are the pages of the bulletins in the same folder.
std::string SitePage(const BoardFigures& figures, const std::vector<IndexEntry>& bulletins);

}  // namespace kalo::preview
