#pragma once
#include <optional>
#include <string>

namespace boot {

// Whether a sanitizer's allocator stands in for the C library's (its mallopt refuses everything).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_HWADDRESS__)
inline constexpr bool kSanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(hwaddress_sanitizer)
inline constexpr bool kSanitizerAllocator = true;
#else
inline constexpr bool kSanitizerAllocator = false;
#endif
#else
inline constexpr bool kSanitizerAllocator = false;
#endif

// Pictures, their textures (which the software GL driver keeps in process memory) and decoded
// sounds come and go in blocks of megabytes. After the first such block is freed the C library
// would serve later ones from its heap, which keeps what was freed resident; this makes every
// block of a megabyte or more its own mapping, given back the moment it is freed. Call once at the
// start, before any thread. Gives the reason when the C library refuses; nothing is asked, and
// nothing said, when a sanitizer owns the allocator.
std::optional<std::string> returnLargeBlocksWhenFreed();

// Gives the free pages inside the C library's heap back to the system: after a burst of small
// blocks freed in the middle of a long run (which the heap would otherwise keep resident).
void returnFreedHeapPages();

}  // namespace boot
