#include "app/model/hosts/selected_positions.h"

#include "app/model/list/removed_positions.h"

#include <gtest/gtest.h>

#include <vector>

namespace quarry {

void PrintTo(const SelectedPositions& set, std::ostream* out) {
    *out << ::testing::PrintToString(set.positions());
}

namespace {

SelectedPositions of(const std::vector<std::size_t>& positions) {
    SelectedPositions set;
    for (const std::size_t position : positions) {
        set.insert(position);
    }
    return set;
}

// Positions on both sides of word boundaries (64 bits each), so that a shift across words shows.
TEST(SelectedPositions, FollowsARemovalOfTheList) {
    const struct {
        const char* name;
        std::vector<std::size_t> held;
        std::vector<std::size_t> removed;
        std::vector<std::size_t> after;
    } cases[] = {
        {"removed after the last held", {1, 5}, {6, 200}, {1, 5}},
        {"one before each held", {5, 64, 130}, {0}, {4, 63, 129}},
        {"held ones removed, others shift past word bounds",
         {0, 63, 64, 65, 128, 300},
         {63, 64, 100},
         {0, 63, 125, 297}},
        {"every held removed", {3, 70}, {3, 70}, {}},
        {"nothing held", {}, {1, 2}, {}},
    };
    for (const auto& c : cases) {
        SelectedPositions set = of(c.held);
        set.follow(RemovedPositions(c.removed));
        EXPECT_EQ(set.positions(), c.after) << c.name;
        EXPECT_EQ(set.size(), c.after.size()) << c.name;
        EXPECT_EQ(set, of(c.after)) << c.name << ": equal sets compare equal";
    }
}

TEST(SelectedPositions, EqualSetsCompareEqualWhateverTheyHeldBefore) {
    SelectedPositions grown = of({2, 500});
    EXPECT_TRUE(grown.erase(500));
    EXPECT_FALSE(grown.erase(500));
    EXPECT_EQ(grown, of({2}));
    EXPECT_TRUE(grown.erase(2));
    EXPECT_EQ(grown, SelectedPositions());

    const struct {
        std::size_t end;
        std::vector<std::size_t> kept;
    } bounds[] = {{0, {}},
                  {64, {1, 63}},
                  {65, {1, 63, 64}},
                  {129, {1, 63, 64, 128}},
                  {1000, {1, 63, 64, 128}}};
    for (const auto& b : bounds) {
        SelectedPositions set = of({1, 63, 64, 128});
        set.keepBelow(b.end);
        EXPECT_EQ(set, of(b.kept)) << "below " << b.end;
        EXPECT_EQ(set.size(), b.kept.size()) << "below " << b.end;
    }
    EXPECT_EQ(of({70, 3, 9}).first(), 3u);
    EXPECT_EQ(of({70, 3, 9}).positions(2), (std::vector<std::size_t>{3, 9}));
}

} // namespace
} // namespace quarry
