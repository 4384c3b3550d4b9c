// Large blocks leave the resident set when freed, however many of their size came and went before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "boot/LargeBlocks.h"

namespace {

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
        asm volatile("" : : "r"(p) : "memory");
        EXPECT_GE(mallinfo2().hblkhd, before + kBlock) << "the block came from the heap, where it would stay resident";
        std::free(p);
        EXPECT_LT(mallinfo2().hblkhd, before + kBlock) << "the freed block is still mapped";
    }
#else
    GTEST_SKIP() << "the C library is not glibc";
#endif
}

TEST(LargeBlocks, NothingIsSaidWhenASanitizerOwnsTheAllocator) {
    if (!boot::kSanitizerAllocator) GTEST_SKIP() << "not a sanitizer build";
    EXPECT_EQ(boot::returnLargeBlocksWhenFreed(), std::nullopt);
}

}  // namespace
