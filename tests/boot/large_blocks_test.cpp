// Large blocks leave the resident set when freed, however many of their size came and went before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "boot/LargeBlocks.h"

namespace {

// glibc raises its mapping threshold when a mapped block is freed, so by default a later block of
// the same size can come from the heap. Hence the three rounds: the first would pass either way,
// the later ones only if the call at the start took effect. hblkhd counts the bytes held in mapped
// blocks.
TEST(LargeBlocks, EachPictureSizedBlockIsAMappingOfItsOwnEvenAfterOneWasFreed) {
#if defined(__GLIBC__)
    if (boot::kSanitizerAllocator) GTEST_SKIP() << "a sanitizer's allocator stands in for the C library's";
    ASSERT_EQ(boot::returnLargeBlocksWhenFreed(), std::nullopt);
    constexpr std::size_t kBlock = 1280 * 720 * 4;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const std::size_t before = mallinfo2().hblkhd;
        void* p = std::malloc(kBlock);
        ASSERT_NE(p, nullptr);
        std::memset(p, 1, kBlock);
        // Tells the compiler that the block's contents are used, so it cannot drop the allocation
        // together with the memset.
        asm volatile("" : : "r"(p) : "memory");
        EXPECT_GE(mallinfo2().hblkhd, before + kBlock) << "the block came from the heap, where it would stay resident";
        std::free(p);
        EXPECT_LT(mallinfo2().hblkhd, before + kBlock) << "the freed block is still mapped";
    }
#else
    GTEST_SKIP() << "the C library is not glibc";
#endif
}

// Resident kilobytes of the C library's heap (brk), from /proc/self/smaps.
long heapResidentKiB() {
    std::ifstream in("/proc/self/smaps");
    std::string line;
    bool heap = false;
    long kib = 0;
    while (std::getline(in, line)) {
        // A mapping's header has a space before its first colon, as the address range comes first;
        // a field such as "Rss: 8 kB" has the colon first. Only Rss fields under the [heap] header
        // are added, so the result is 0 when there is no such mapping.
        if (line.find(" [heap]") != std::string::npos) heap = true;
        else if (!line.empty() && line.find(':') > line.find(' ')) heap = false;  // another mapping's header
        else if (heap && line.rfind("Rss:", 0) == 0) kib += std::stol(line.substr(4));
    }
    return kib;
}

TEST(LargeBlocks, FreedSmallBlocksInTheMiddleOfTheHeapLeaveTheResidentSetWhenAsked) {
#if defined(__GLIBC__)
    if (boot::kSanitizerAllocator) GTEST_SKIP() << "a sanitizer's allocator stands in for the C library's";
    if (heapResidentKiB() == 0) GTEST_SKIP() << "no /proc/self/smaps heap here";
    constexpr int kBlocks = 40000;  // 200 bytes each: about 8 MB of a module's parse
    std::vector<char*> blocks(kBlocks);
    for (char*& b : blocks) {
        b = static_cast<char*>(std::malloc(200));
        ASSERT_NE(b, nullptr);
        std::memset(b, 1, 200);
    }
    char* pin = static_cast<char*>(std::malloc(200));  // above them, so the heap's top cannot shrink
    std::memset(pin, 1, 200);
    for (char* b : blocks) std::free(b);
    const long freed = heapResidentKiB();
    boot::returnFreedHeapPages();
    const long after = heapResidentKiB();
    // 40000 blocks of 200 bytes are 8000000 bytes, about 7800 KiB. The drop has to exceed 4096
    // KiB, which leaves room for pages that stay resident.
    EXPECT_LT(after, freed - 4 * 1024) << "the freed pages stayed resident: " << freed << " KiB, then " << after;
    std::free(pin);
#else
    GTEST_SKIP() << "the C library is not glibc";
#endif
}

TEST(LargeBlocks, NothingIsSaidWhenASanitizerOwnsTheAllocator) {
    if (!boot::kSanitizerAllocator) GTEST_SKIP() << "not a sanitizer build";
    EXPECT_EQ(boot::returnLargeBlocksWhenFreed(), std::nullopt);
}

}  // namespace
