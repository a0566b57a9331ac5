#include "app/model/stored/device_labels.h"

#include "core/model/json_preferences_store.h"
#include "core/model/persisted_store.h"

#include "app/model/host_fixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace quarry {
namespace {

using test::hostAt;

// Over preferences written on a worker, an edit is made to the table held at once, reading only
// its canonical key when the table holds no MAC written otherwise: whatever brought another
// form in (the file at first, another program's write, a saved scan's labels), the edit still
// drops it, in the table held and in the file.
TEST(DeviceLabels, AnEditDropsEveryOtherFormOfItsMacHoweverItCameIn) {
    Host printer = hostAt("10.0.0.5");
    printer.mac = "aa:bb:cc:dd:ee:ff";
    const LabelTable upper{{"AA:BB:CC:DD:EE:FF", "old"}};
    struct Case {
        const char* name;
        LabelTable inFile;       // when the store is taken
        LabelTable writtenLater; // by another program, then followed
        LabelTable merged;       // from a saved scan
    };
    const Case cases[] = {
        {"in the file at first", upper, {}, {}},
        {"written by another program", {}, upper, {}},
        {"brought by a saved scan", {}, {}, upper},
        {"none", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const std::filesystem::path file =
            std::filesystem::path(folder.path().toStdString()) / "preferences.json";
        {
            JsonPreferencesStore other(file);
            PersistedStore::saveLabels(other, c.inFile);
        }
        auto store = std::make_shared<JsonPreferencesStore>(file);
        store->writeInBackground();
        DeviceLabels labels;
        labels.useStore(store);
        if (!c.writtenLater.empty()) {
            JsonPreferencesStore other(file);
            PersistedStore::saveLabels(other, c.writtenLater);
            store->reload();
            ASSERT_TRUE(store->flush(std::chrono::seconds(10)));
            labels.followStore();
        }
        labels.mergeMissing(c.merged);
        ASSERT_EQ(labels.table().size(), c.name == std::string("none") ? 0u : 1u);

        labels.set("Printer", printer);
        const LabelTable expected{{"aa:bb:cc:dd:ee:ff", "Printer"}};
        EXPECT_EQ(labels.table(), expected);
        ASSERT_TRUE(store->flush(std::chrono::seconds(10)));
        EXPECT_EQ(PersistedStore::loadLabels(JsonPreferencesStore(file)), expected);
    }
}

} // namespace
} // namespace quarry
