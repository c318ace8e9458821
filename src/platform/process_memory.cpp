#include "platform/process_memory.h"

#include <cstdlib>  // says which C library this is
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kalo {

void KeepFreedMemoryForReuse() {
#if defined(__GLIBC__)
  // Blocks of up to 32 MB (the most the C library allows) come from the
  // heap rather than from mappings of their own, which are returned to the
  // system when freed; and the heap keeps what is freed at its top.
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
}

}  // namespace kalo
