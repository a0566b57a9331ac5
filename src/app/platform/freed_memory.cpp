#include "app/platform/freed_memory.h"

// Any C library header says which library this is; <malloc.h> is glibc's own.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quarry::FreedMemory {

void giveBack() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void giveLargeBlocksBackAtOnce() {
#if defined(__GLIBC__)
    constexpr int kLargeBlock = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
#endif
}

} // namespace quarry::FreedMemory
