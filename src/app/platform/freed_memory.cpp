#include "app/platform/freed_memory.h"

// Any C library header says which library this is; <malloc.h> is glibc's own.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace quarry::FreedMemory {

void giveBack() {
    // Under AddressSanitizer its own allocator holds the heap: the C library's arenas were never
    // set up, and walking them from two threads at once crashed.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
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
