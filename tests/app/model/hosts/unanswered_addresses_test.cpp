#include "app/model/hosts/unanswered_addresses.h"

#include <gtest/gtest.h>

#include <vector>

namespace quarry {
namespace {

std::vector<std::uint32_t> inOrder(const UnansweredAddresses& addresses) {
    std::vector<std::uint32_t> out;
    addresses.forEach([&out](std::uint32_t address) { out.push_back(address); });
    return out;
}

// Each case inserts its addresses in order; the set must list each once, in that order, and
// know each of them and none of the probes.
TEST(UnansweredAddressesTest, ListsEachAddressOnceInOrderOfArrival) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> inserted;
        std::vector<std::uint32_t> listed;
        std::vector<std::uint32_t> absent;
    };
    const std::uint32_t top = 0xFFFFFFFFu;
    const Case cases[] = {
        {"ascending block", {10, 11, 12, 13}, {10, 11, 12, 13}, {9, 14}},
        {"gaps", {10, 12, 14}, {10, 12, 14}, {11, 13, 15}},
        {"descending", {14, 13, 12}, {14, 13, 12}, {11, 15}},
        {"duplicates", {5, 6, 5, 7, 6}, {5, 6, 7}, {4, 8}},
        {"a gap filled later joins both sides", {1, 3, 2, 2}, {1, 3, 2}, {0, 4}},
        {"joins the block after it", {8, 9, 7}, {8, 9, 7}, {6, 10}},
        {"the ends of the address space", {top, 0, top - 1, 1}, {top, 0, top - 1, 1}, {2, top - 2}},
    };
    for (const Case& c : cases) {
        UnansweredAddresses addresses;
        for (const std::uint32_t address : c.inserted) {
            addresses.insert(address);
        }
        EXPECT_EQ(inOrder(addresses), c.listed) << c.name;
        EXPECT_EQ(addresses.size(), c.listed.size()) << c.name;
        for (const std::uint32_t address : c.listed) {
            EXPECT_TRUE(addresses.contains(address)) << c.name << " " << address;
        }
        for (const std::uint32_t address : c.absent) {
            EXPECT_FALSE(addresses.contains(address)) << c.name << " " << address;
        }
    }
}

TEST(UnansweredAddressesTest, InsertSaysWhetherTheAddressIsNew) {
    UnansweredAddresses addresses;
    EXPECT_TRUE(addresses.empty());
    EXPECT_TRUE(addresses.insert(7));
    EXPECT_FALSE(addresses.insert(7));
    EXPECT_EQ(addresses.size(), 1u);
}

} // namespace
} // namespace quarry
