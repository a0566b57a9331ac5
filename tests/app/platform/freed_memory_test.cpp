#include "app/platform/freed_memory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace quarry {
namespace {

double residentMiB() {
    long pages = 0;
    long resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) {
        return 0;
    }
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
        resident = 0;
    }
    std::fclose(statm);
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// 64 MiB in small blocks, freed below one block that stays: the allocator keeps the freed
// pages, since it can give back only the top of its heap on its own.
TEST(FreedMemory, GivesBackWhatWasFreedBelowMemoryInUse) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator replaces the C library's";
#endif
    constexpr std::size_t kBlock = 1024;
    std::vector<char*> blocks(64 * 1024);
    for (auto& block : blocks) {
        block = static_cast<char*>(std::malloc(kBlock));
        std::memset(block, 1, kBlock);
        asm volatile("" : : "r"(block) : "memory");
    }
    char* kept = static_cast<char*>(std::malloc(kBlock));
    asm volatile("" : : "r"(kept) : "memory");
    for (char* block : blocks) {
        std::free(block);
    }
    const double before = residentMiB();

    FreedMemory::giveBack();

    EXPECT_LT(residentMiB(), before - 32) << "resident before: " << before << " MiB";
    std::free(kept);
}

// Whether a block freed after a larger one leaves at once: glibc would keep it, its bound for
// blocks mapped on their own raised by the larger one's size.
bool largeBlockLeavesWhenFreed() {
    FreedMemory::giveLargeBlocksBackAtOnce();
    const auto filledBlock = [](std::size_t bytes) {
        char* block = static_cast<char*>(std::malloc(bytes));
        std::memset(block, 1, bytes);
        asm volatile("" : : "r"(block) : "memory");
        return block;
    };
    std::free(filledBlock(std::size_t{30} << 20));
    char* block = filledBlock(std::size_t{24} << 20);
    const double before = residentMiB();
    std::free(block);
    const double after = residentMiB();
    std::fprintf(stderr, "resident %.1f MiB before, %.1f MiB after\n", before, after);
    return after < before - 16;
}

// In a process of its own: blocks that earlier tests freed would serve the allocation, mapped
// or not.
TEST(FreedMemoryDeathTest, GivesALargeBlockBackTheMomentItIsFreed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer's allocator replaces the C library's";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(largeBlockLeavesWhenFreed() ? 0 : 1), testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace quarry
