#include "app/model/list/removed_positions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarry {
namespace {

// Entries long enough to live on the heap, so that one moved twice or left behind shows as an
// empty or wrong text.
std::vector<std::string> entries(std::size_t count) {
    std::vector<std::string> list;
    list.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        list.push_back("an entry long enough for the heap, number " + std::to_string(i));
    }
    return list;
}

std::vector<std::string> withoutPositions(const std::vector<std::string>& list,
                                          const std::vector<std::size_t>& removed) {
    std::vector<std::string> left;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!std::binary_search(removed.begin(), removed.end(), i)) {
            left.push_back(list[i]);
        }
    }
    return left;
}

// A list long enough to be moved by several threads: each mover's first entries go into the
// stretch of the mover before it, which may still be reading there.
TEST(RemovedPositions, ALongListKeepsTheOrderOfWhatIsLeft) {
    constexpr std::size_t count = 2 * RemovedPositions::kBytesMovedInParallel / sizeof(std::string);
    const std::size_t quarter = count / RemovedPositions::kMovers;
    const std::vector<std::string> original = entries(count);
    const std::vector<std::vector<std::size_t>> cases = {
        {0},
        {count / 2},
        {count - 1},
        // At and around where the stretches meet.
        {1, quarter, quarter + 1, 2 * quarter - 1, 2 * quarter, 3 * quarter + 2},
        // A cluster wider than one entry before a stretch's start, and one past the end.
        {10, 11, 12, 13, 14, 3 * quarter - 2, 3 * quarter - 1, count + 5},
    };
    for (const auto& removed : cases) {
        std::vector<std::string> list = original;
        RemovedPositions(removed).eraseFrom(list);
        EXPECT_EQ(list, withoutPositions(original, removed)) << "first removed " << removed[0];
    }
}

TEST(RemovedPositions, AShortListKeepsTheOrderOfWhatIsLeft) {
    const std::vector<std::string> original = entries(9);
    for (const std::vector<std::size_t>& removed :
         {std::vector<std::size_t>{0, 4, 8}, {3}, {7, 8, 20}, {12}}) {
        std::vector<std::string> list = original;
        RemovedPositions(removed).eraseFrom(list);
        EXPECT_EQ(list, withoutPositions(original, removed));
    }
}

// Positions in another order than the list's, as a sorted list holds them.
TEST(RemovedPositions, PositionsFollowInTheirOwnOrder) {
    std::vector<std::size_t> positions = {9, 0, 4, 5, 2, 8, 11};
    RemovedPositions({2, 5, 8}).follow(positions);
    EXPECT_EQ(positions, (std::vector<std::size_t>{6, 0, 3, 8}));
}

} // namespace
} // namespace quarry
