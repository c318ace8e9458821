#include "platform/large_memory.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string_view>

namespace kalo {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;
// Smaller blocks come from the ordinary heap.
constexpr size_t kLargeBlock = size_t{512} << 10;

// The heap's stretch before its first 2 MB boundary, kept taken (written
// here so that the compiler keeps the call that takes it).
void* volatile gBeforeBoundary = nullptr;

// Set once, first thing: the heap takes its memory in 2 MB pages itself.
bool gHeapInLargePages = false;

size_t Mapped(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* AllocateLarge(size_t bytes) {
  if (bytes < kLargeBlock || gHeapInLargePages) return ::operator new(bytes);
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

// Whether the heap can be asked for 2 MB pages: glibc 2.33 or later (for
// mallinfo2), and not under a sanitizer, whose heap is its own.
#define KALOSCOPE_LARGE_PAGE_HEAP 0
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && !defined(__SANITIZE_ADDRESS__)
#if __GLIBC_PREREQ(2, 33)
#undef KALOSCOPE_LARGE_PAGE_HEAP
#define KALOSCOPE_LARGE_PAGE_HEAP 1
#endif
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#undef KALOSCOPE_LARGE_PAGE_HEAP
#define KALOSCOPE_LARGE_PAGE_HEAP 0
#endif
#endif

#if KALOSCOPE_LARGE_PAGE_HEAP
namespace {

// Whether the system maps 2 MB pages where a program asks for them (where
// it does not, the large tables keep their own pages, mapped in one call).
bool LargePagesOnRequest() {
  const int fd = ::open("/sys/kernel/mm/transparent_hugepage/enabled", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char text[128];
  const ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  if (n <= 0) return false;
  const std::string_view setting(text, static_cast<size_t>(n));
  return setting.find("[always]") != std::string_view::npos || setting.find("[madvise]") != std::string_view::npos;
}

}  // namespace
#endif

void UseLargePagesForTheHeap() {
#if KALOSCOPE_LARGE_PAGE_HEAP
  if (!LargePagesOnRequest()) return;
  // Every block from the heap, which is never handed back and grows by a
  // large stretch of addresses at a time; that stretch is asked for in
  // 2 MB pages, each mapped by one fault when first touched. A 2 MB page
  // of which anything was touched before the request stays in 4 KB pages,
  // so nothing past the heap's present end is touched until then.
  constexpr size_t kStretch = size_t{64} << 20;
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(4 * kStretch));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(8 * kStretch));
  mallopt(M_TOP_PAD, static_cast<int>(kStretch));
  mallopt(M_ARENA_MAX, 1);  // the thread reading ahead, too
  // A block a little larger than the heap's free end makes the heap grow
  // by the stretch; its bookkeeping is written just past the old end.
  const size_t freeEnd = mallinfo2().keepcost;
  void* block = ::malloc(freeEnd + 64);
  if (!block) return;
  const uintptr_t start = reinterpret_cast<uintptr_t>(block);
  ::free(block);
  constexpr uintptr_t kPage = 4096;  // past the page that bookkeeping is in
  const uintptr_t from = (start + freeEnd + 64 + kPage + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t to = (start + kStretch) & ~(kHugePage - 1);
  if (to <= from || ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) != 0) return;
  // The blocks taken from now on begin at the first 2 MB boundary: the
  // stretch before it (not touched again) stays taken.
  gBeforeBoundary = ::malloc(from - start);
  gHeapInLargePages = true;
#endif
}

void FreeLarge(void* block, size_t bytes) {
  if (bytes < kLargeBlock || gHeapInLargePages) {
    ::operator delete(block);
    return;
  }
  ::munmap(block, Mapped(bytes));
}

}  // namespace kalo
