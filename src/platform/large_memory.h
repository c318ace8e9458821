// Memory for the large tables of a run (the month's users: a megabyte and
// more). Fresh memory is mapped a 4 KB page at a time on its first touch,
// and on a virtual machine each of those faults costs more than filling
// the page. UseLargePagesForTheHeap lets the whole heap take its memory in
// 2 MB pages where the system gives them; where it cannot, a large block
// is asked for in whole 2 MB pages of its own, and its pages are mapped in
// one call otherwise.
#pragma once

#include <cstddef>
#include <new>

namespace kalo {

void* AllocateLarge(size_t bytes);
// Lets the ordinary heap, too, take its memory in 2 MB pages; called once,
// first thing.
void UseLargePagesForTheHeap();
void FreeLarge(void* block, size_t bytes);

// A vector allocator that takes its memory from AllocateLarge.
template <typename T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { FreeLarge(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const LargeAllocator<U>&) const {
    return true;
  }
};

}  // namespace kalo
