#include "app/model/list/stoppable_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <stop_token>
#include <vector>

namespace quarry {
namespace {

// Pieces are sorted alone and then merged: lists around and across the pieces' size, with ties,
// must come out as std::sort gives them.
TEST(StoppableSort, GivesWhatStdSortGivesAcrossPieces) {
    constexpr std::size_t kPiece = std::size_t(1) << 15;
    std::mt19937_64 random(7);
    for (const std::size_t count : {std::size_t(0), std::size_t(1), kPiece - 1, kPiece, kPiece + 1,
                                    3 * kPiece + 5, 4 * kPiece}) {
        SCOPED_TRACE(count);
        std::vector<std::uint64_t> values(count);
        for (auto& value : values) {
            value = random() % (count / 2 + 1); // ties
        }
        std::vector<std::uint64_t> expected = values;
        std::sort(expected.begin(), expected.end());
        ASSERT_TRUE(stoppableSort(std::span(values), std::less<>(), std::stop_token()));
        EXPECT_EQ(values, expected);

        std::vector<std::uint32_t> descending(count);
        for (std::size_t i = 0; i < count; ++i) {
            descending[i] = static_cast<std::uint32_t>(i);
        }
        ASSERT_TRUE(stoppableSort(std::span(descending), std::greater<>(), std::stop_token()));
        EXPECT_TRUE(std::is_sorted(descending.begin(), descending.end(), std::greater<>()));
    }
}

TEST(StoppableSort, StopsWhenAsked) {
    std::stop_source source;
    source.request_stop();
    std::vector<int> values{3, 1, 2};
    EXPECT_FALSE(stoppableSort(std::span(values), std::less<>(), source.get_token()));
}

} // namespace
} // namespace quarry
