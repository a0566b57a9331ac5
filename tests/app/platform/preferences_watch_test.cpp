#include "app/platform/preferences_watch.h"

#include "core/model/json_preferences_store.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace quarry {
namespace {

// Long enough for the watch to hear a change on a loaded machine; the wait ends at the signal.
constexpr int kPatience = 10'000;

class PreferencesWatchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    std::filesystem::path path(const char* name) const {
        return std::filesystem::path(folder.path().toStdString()) / name;
    }

    // The store of the window that watches, and the watch, on `file`.
    void watch(const std::filesystem::path& file) {
        store = std::make_shared<JsonPreferencesStore>(file);
        store->setNoticeHandler([](const PreferencesNotice&) {});
        watcher = std::make_unique<PreferencesWatch>(store);
        changed = std::make_unique<QSignalSpy>(watcher.get(), &PreferencesWatch::changed);
    }

    // Another process changes the file: its own store writes it.
    static void writeElsewhere(const std::filesystem::path& file, const char* profile) {
        JsonPreferencesStore other(file);
        other.setNoticeHandler([](const PreferencesNotice&) {});
        other.setValue("quarrymap.profile", profile);
    }

    std::optional<nlohmann::json> profile() const { return store->value("quarrymap.profile"); }

    QTemporaryDir folder;
    std::shared_ptr<JsonPreferencesStore> store;
    std::unique_ptr<PreferencesWatch> watcher;
    std::unique_ptr<QSignalSpy> changed;
};

// A writer renames a new file over the old one, which ends a watch on the old file: every
// change is still heard, not only the first.
TEST_F(PreferencesWatchTest, FollowsEveryReplacementOfTheFile) {
    const auto file = path("preferences.json");
    writeElsewhere(file, "quick");
    watch(file);
    ASSERT_EQ(profile(), "quick");

    for (const char* next : {"deep", "standard", "quick"}) {
        SCOPED_TRACE(next);
        writeElsewhere(file, next);
        ASSERT_TRUE(changed->wait(kPatience));
        EXPECT_EQ(profile(), next);
    }
}

// An editor writes the file in place.
TEST_F(PreferencesWatchTest, FollowsAFileWrittenInPlace) {
    const auto file = path("preferences.json");
    writeElsewhere(file, "quick");
    watch(file);
    std::ofstream(file, std::ios::trunc) << "{\"quarrymap.profile\": \"deep\"}\n";
    ASSERT_TRUE(changed->wait(kPatience));
    EXPECT_EQ(profile(), "deep");
}

// Before the first start nothing exists: the watch waits above, and hears the folder and the
// file come.
TEST_F(PreferencesWatchTest, HearsTheFileOfAFolderNotMadeYet) {
    const auto file = path("config/quarrymap/preferences.json");
    watch(file);
    EXPECT_FALSE(profile());
    std::filesystem::create_directories(file.parent_path());
    writeElsewhere(file, "deep");
    ASSERT_TRUE(changed->wait(kPatience));
    EXPECT_EQ(profile(), "deep");
}

} // namespace
} // namespace quarry
