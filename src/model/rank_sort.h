// The one sorting procedure: a quicksort with Hoare partitioning, highest
// key first. It is not stable; ties come out in exactly the order these
// steps give, and that order shows in the ranking bulletins and the
// download files, so the steps must stay as they are: the midpoint rounded
// down, strict comparisons in the scans, an exchange whenever i <= j. The
// recursion is kept on an explicit stack of ranges. `tick` is called once
// per range sorted (the sort's progress display: one "." each).
#pragma once

#include <utility>
#include <vector>

namespace kalo {

template <typename Table, typename KeyOf, typename Tick>
void RankSort(Table& table, int lo, int hi, KeyOf keyOf, Tick tick) {
  std::vector<std::pair<int, int>> ranges{{lo, hi}};
  while (!ranges.empty()) {
    auto [l, h] = ranges.back();
    ranges.pop_back();
    tick();
    if (l > h) continue;
    int mid = (l + h) / 2;
    double pivot = static_cast<double>(keyOf(table[static_cast<size_t>(mid)]));
    int i = l, j = h;
    do {
      while (i < h && static_cast<double>(keyOf(table[static_cast<size_t>(i)])) > pivot) ++i;
      while (j > l && static_cast<double>(keyOf(table[static_cast<size_t>(j)])) < pivot) --j;
      if (i <= j) {
        std::swap(table[static_cast<size_t>(i)], table[static_cast<size_t>(j)]);
        ++i;
        --j;
      }
    } while (i <= j);
    // The range on the right is pushed first so that the left one is
    // sorted (and its dot written) first, as the recursion would.
    if (i < h) ranges.push_back({i, h});
    if (l < j) ranges.push_back({l, j});
  }
}

}  // namespace kalo
