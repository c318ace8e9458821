// Memory for large tables: every size usable end to end, and large blocks
// on 2 MB boundaries, where the system can back them with huge pages.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/large_memory.h"

namespace kalo {
namespace {

TEST(LargeMemory, BlocksOfEverySizeHoldTheirBytes) {
  for (size_t bytes : {size_t{1}, size_t{100}, (size_t{512} << 10) - 1, size_t{512} << 10, size_t{1040052},
                       size_t{2} << 20, (size_t{5} << 20) + 3}) {
    auto* block = static_cast<unsigned char*>(AllocateLarge(bytes));
    std::memset(block, 0xA5, bytes);
    EXPECT_EQ(block[0], 0xA5) << bytes;
    EXPECT_EQ(block[bytes - 1], 0xA5) << bytes;
    if (bytes >= (size_t{512} << 10)) {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (size_t{2} << 20), 0u) << bytes;
    }
    FreeLarge(block, bytes);
  }
}

TEST(LargeMemory, VectorGrowsAcrossTheLargeSize) {
  std::vector<int, LargeAllocator<int>> table;
  for (int i = 0; i < 400000; ++i) table.push_back(i);  // from the heap to mapped blocks
  long long sum = 0;
  for (int v : table) sum += v;
  EXPECT_EQ(sum, 400000LL * 399999 / 2);
}

}  // namespace
}  // namespace kalo
