#include "app/model/stored/favourite_list.h"

#include "core/model/json_preferences_store.h"
#include "core/model/persisted_store.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>

namespace quarry {

// Found by argument lookup: a failure then shows the ranges, not their bytes.
void PrintTo(const SavedRange& saved, std::ostream* out) {
    *out << saved.range << (saved.name ? " \"" + *saved.name + "\"" : std::string());
}

namespace {

using Ranges = std::vector<SavedRange>;

// Another program stored a range twice: the list holds it once, one un-star removes every copy
// (the star goes out, in this window and after it reads the file again), and any edit leaves the
// file with each range once. At once and on a worker alike.
TEST(FavouriteList, ARangeStoredTwiceIsHeldOnceAndGoesWithOneUnstar) {
    const std::string office = "10.0.0.0/24";
    const std::string lab = "10.1.0.0/24";
    struct Case {
        const char* name;
        Ranges inFile;
        Ranges held; // each range once, its first copy as stored
        std::function<void(FavouriteList&)> edit;
        Ranges after; // held, and in the file
    };
    const Case cases[] = {
        {"un-starred",
         {{office, {}}, {office, {}}},
         {{office, {}}},
         [&](FavouriteList& l) { l.toggle(office); },
         {}},
        {"un-starred, named differently",
         {{office, "Office"}, {lab, {}}, {office, {}}},
         {{lab, {}}, {office, "Office"}},
         [&](FavouriteList& l) { l.toggle(" " + office + "\t"); },
         {{lab, {}}}},
        {"removed",
         {{office, {}}, {lab, {}}, {office, {}}},
         {{office, {}}, {lab, {}}},
         [&](FavouriteList& l) { l.remove(office); },
         {{lab, {}}}},
        {"renamed",
         {{office, {}}, {office, "Old"}},
         {{office, {}}},
         [&](FavouriteList& l) { l.rename(office, "Zulu"); },
         {{office, "Zulu"}}},
        {"another starred",
         {{office, {}}, {office, {}}},
         {{office, {}}},
         [&](FavouriteList& l) { l.toggle(lab); },
         {{office, {}}, {lab, {}}}},
    };
    for (const bool onWorker : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (onWorker ? ", on a worker" : ", at once"));
            QTemporaryDir folder;
            const std::filesystem::path file =
                std::filesystem::path(folder.path().toStdString()) / "preferences.json";
            {
                JsonPreferencesStore other(file);
                PersistedStore::saveRanges(other, c.inFile);
            }
            auto store = std::make_shared<JsonPreferencesStore>(file);
            if (onWorker) {
                store->writeInBackground();
            }
            FavouriteList list;
            list.useStore(store);
            EXPECT_EQ(list.ranges(), c.held);
            EXPECT_TRUE(list.contains(c.held.front().range));

            c.edit(list);
            EXPECT_EQ(list.ranges(), c.after);
            ASSERT_TRUE(store->flush(std::chrono::minutes(1)));
            store->reload();
            ASSERT_TRUE(store->flush(std::chrono::minutes(1)));
            list.followStore();
            EXPECT_EQ(list.ranges(), c.after) << "once the file is read again";
            EXPECT_EQ(PersistedStore::loadRanges(JsonPreferencesStore(file)), c.after);
        }
    }
}

} // namespace
} // namespace quarry
