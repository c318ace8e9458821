#include "platform/large_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace kalo {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Smaller blocks come from the ordinary heap.
constexpr size_t kLargeBlock = size_t{512} << 10;

size_t Mapped(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* AllocateLarge(size_t bytes) {
  if (bytes < kLargeBlock) return ::operator new(bytes);
  const size_t size = Mapped(bytes);
  // One huge page more than needed, so that a boundary of one falls inside;
  // the parts before it and after the block go back.
  void* area = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) throw std::bad_alloc();
  const uintptr_t start = reinterpret_cast<uintptr_t>(area);
  const uintptr_t aligned = (start + kHugePage - 1) & ~(kHugePage - 1);
  if (aligned > start) ::munmap(area, aligned - start);
  if (aligned + size < start + size + kHugePage) {
    ::munmap(reinterpret_cast<void*>(aligned + size), start + size + kHugePage - (aligned + size));
  }
  void* block = reinterpret_cast<void*>(aligned);
  // Both are requests: a system without huge pages, or too old to map the
  // pages in advance, maps them on first touch as usual.
#ifdef MADV_HUGEPAGE
  ::madvise(block, size, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
  ::madvise(block, bytes, MADV_POPULATE_WRITE);
#endif
  return block;
}

void FreeLarge(void* block, size_t bytes) {
  if (bytes < kLargeBlock) {
    ::operator delete(block);
    return;
  }
  ::munmap(block, Mapped(bytes));
}

}  // namespace kalo
