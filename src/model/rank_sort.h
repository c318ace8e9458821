// The one sorting procedure: a quicksort with Hoare partitioning, highest
// key first. It is not stable; ties come out in exactly the order these
// steps give, and that order shows in the ranking bulletins and the
// download files, so the steps must stay as they are: the midpoint rounded
// down, strict comparisons in the scans, an exchange whenever i <= j. The
// recursion is kept on an explicit stack of ranges. `tick` is called once
// per range sorted (the sort's progress display: one "." each).
//
// The steps look at nothing but the keys, so they run over a list of
// (key, slot) places, each as small as its key allows, and the entries are
// put in the order the places end in once, at the end: the same order as
// exchanging whole entries, without moving a 50-byte user record at every
// exchange.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

namespace kalo {

template <typename Table, typename KeyOf, typename Tick>
void RankSort(Table& table, int lo, int hi, KeyOf keyOf, Tick tick) {
  if (lo > hi) {
    tick();
    return;
  }
  using Entry = std::remove_cvref_t<decltype(table[size_t{0}])>;
  // The key as the entry holds it (a single value), or a count widened to
  // 32 bits: comparing two of them gives what comparing them as double
  // would, and a place is 8 bytes without padding, exchanged in one move.
  using EntryKey = std::remove_cvref_t<decltype(keyOf(table[size_t{0}]))>;
  using Key = std::conditional_t<std::is_integral_v<EntryKey>, int32_t, EntryKey>;
  struct Place {
    Key key;
    uint32_t slot;
  };
  const size_t first = static_cast<size_t>(lo);
  const size_t count = static_cast<size_t>(hi - lo) + 1;
  std::vector<Place> places(count);
  for (size_t k = 0; k < count; ++k) places[k] = Place{static_cast<Key>(keyOf(table[first + k])), static_cast<uint32_t>(k)};
  // Positions in `places` are counted from lo; the midpoint of two
  // positions is that of their slots less lo (both sums are rounded down
  // alike, as they differ by the even 2 * lo).
  Place* const at = places.data();
  std::vector<std::pair<int, int>> ranges{{0, hi - lo}};
  while (!ranges.empty()) {
    auto [l, h] = ranges.back();
    ranges.pop_back();
    tick();
    const int mid = (l + h) / 2;
    const Key pivot = at[mid].key;
    int i = l, j = h;
    do {
      while (i < h && at[i].key > pivot) ++i;
      while (j > l && at[j].key < pivot) --j;
      if (i <= j) {
        std::swap(at[i], at[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    // The range on the right is pushed first so that the left one is
    // sorted (and its dot written) first, as the recursion would.
    if (i < h) ranges.push_back({i, h});
    if (l < j) ranges.push_back({l, j});
  }

  // The entries put in the order of their places, in place: position k
  // takes the entry of slot places[k].slot. Each cycle of that order is
  // followed once, every entry moved once, and a place is marked done by
  // giving it its own slot. (A copy of the whole table, 1 MB for 20,000
  // users, would be new memory for every ranking.)
  for (size_t k = 0; k < count; ++k) {
    if (places[k].slot == k) continue;
    Entry held = std::move(table[first + k]);
    size_t j = k;
    for (;;) {
      const size_t from = places[j].slot;
      places[j].slot = static_cast<uint32_t>(j);
      if (from == k) {
        table[first + j] = std::move(held);
        break;
      }
      table[first + j] = std::move(table[first + from]);
      j = from;
    }
  }
}

}  // namespace kalo
