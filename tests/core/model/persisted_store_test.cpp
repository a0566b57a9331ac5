#include "core/model/persisted_store.h"

#include <gtest/gtest.h>

#include "core/model/memory_preferences_store.h"

namespace quarry {
namespace {

PreferencesStore::Data bytes(std::string_view text) {
    return PreferencesStore::Data(text.begin(), text.end());
}

TEST(PersistedStoreLabels, RoundTripAndEmptyRemovesTheKey) {
    MemoryPreferencesStore store;
    const LabelTable labels{{"aa:bb:cc:dd:ee:ff", "NAS #backup"}};
    PersistedStore::saveLabels(store, labels);
    EXPECT_EQ(PersistedStore::loadLabels(store), labels);
    PersistedStore::saveLabels(store, {});
    EXPECT_TRUE(PersistedStore::loadLabels(store).empty());
    EXPECT_FALSE(store.contains(PersistedStore::labelsKey));

    store.setValue(PersistedStore::labelsKey, {{"10.0.0.1", "ok"}, {"10.0.0.2", 5}});
    EXPECT_TRUE(PersistedStore::loadLabels(store).empty());
}

TEST(PersistedStoreRanges, EncodingAndTolerantDecoding) {
    MemoryPreferencesStore store;
    PersistedStore::saveRanges(store, {SavedRange{"10.0.0.0/24", std::nullopt},
                                       SavedRange{"192.168.1.1-192.168.1.9", "lab"}});
    EXPECT_EQ(
        store.data(PersistedStore::savedRangesKey),
        bytes(R"([{"range":"10.0.0.0/24"},{"range":"192.168.1.1-192.168.1.9","name":"lab"}])"));
    const auto loaded = PersistedStore::loadRanges(store);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0].name, std::nullopt);
    EXPECT_EQ(loaded[0].displayTitle(), "10.0.0.0/24");
    EXPECT_EQ(loaded[1].displayTitle(), "lab");

    PersistedStore::saveRanges(store, {SavedRange{"10.0.0.1", ""}});
    const auto unnamed = PersistedStore::loadRanges(store);
    ASSERT_EQ(unnamed.size(), 1u);
    EXPECT_EQ(unnamed[0].name, "");
    EXPECT_EQ(unnamed[0].displayTitle(), "10.0.0.1");

    struct Case {
        const char* stored;
        std::size_t count;
    };
    const Case cases[] = {
        {R"([{"name":null,"range":"10.0.0.1","extra":1}])", 1},
        {R"([{"name":"x"}])", 0},
        {R"([{"range":"10.0.0.1","name":3}])", 0},
        {R"({"range":"10.0.0.1"})", 0},
        {"not json", 0},
    };
    for (const auto& c : cases) {
        store.setData(PersistedStore::savedRangesKey, bytes(c.stored));
        EXPECT_EQ(PersistedStore::loadRanges(store).size(), c.count) << c.stored;
    }
    store.setString(PersistedStore::savedRangesKey, R"([{"range":"10.0.0.1"}])");
    EXPECT_TRUE(PersistedStore::loadRanges(store).empty());

    PersistedStore::saveRanges(store, {});
    EXPECT_FALSE(store.contains(PersistedStore::savedRangesKey));
}

TEST(PersistedStoreRanges, TextThatCannotBeEncodedWritesNothing) {
    MemoryPreferencesStore store;
    PersistedStore::saveRanges(store, {SavedRange{"10.0.0.1", "old"}});
    PersistedStore::saveRanges(store, {SavedRange{"10.0.0.1", std::string("\xff", 1)}});
    ASSERT_EQ(PersistedStore::loadRanges(store).size(), 1u);
    EXPECT_EQ(PersistedStore::loadRanges(store)[0].name, "old");
}

} // namespace
} // namespace quarry
