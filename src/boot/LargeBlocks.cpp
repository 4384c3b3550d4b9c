#include "boot/LargeBlocks.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace boot {

std::optional<std::string> returnLargeBlocksWhenFreed() {
    if constexpr (kSanitizerAllocator) return std::nullopt;
#if defined(__GLIBC__)
    // A threshold set here also stops the library from raising it on its own.
    if (mallopt(M_MMAP_THRESHOLD, 1 << 20) != 1) return "the C library refused the mapping threshold";
#endif
    return std::nullopt;
}

void returnFreedHeapPages() {
    if constexpr (kSanitizerAllocator) return;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace boot
