// The preferences file as the window and the command line read it at start (window choices,
// labels, favourite ranges, the stored language, the updater's keys), then one write: the key
// written must read back, and no temporary file may stay.
#include "core/io/atomic_file.h"
#include "core/model/json_preferences_store.h"
#include "core/model/localization.h"
#include "core/model/persisted_store.h"

#include <chrono>
#include <cstdlib>

#include "fuzz_files.h"

namespace {

// No editor writes these files in place: a read that finds no object is not worth waiting on.
constexpr std::chrono::milliseconds kNoSettlingPause{0};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quarry;
    static const auto folder = fuzz::scratchFolder() / "quarrymap";
    static const auto file = folder / "preferences.json";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    fuzz::writeFile(file, fuzz::bytesOf(data, size));

    JsonPreferencesStore store(file, kNoSettlingPause);
    store.setNoticeHandler([](const PreferencesNotice&) {});
    for (const char* key : {"quarrymap.sidebar", "quarrymap.inspector", "quarrymap.showDead",
                            "net.tallowfen.quarrymap.autoCheckUpdates"}) {
        (void)store.boolean(key);
        (void)store.booleanReading(key);
    }
    (void)store.string("quarrymap.profile");
    (void)store.string("quarrymap.rescan");
    (void)store.number("net.tallowfen.quarrymap.lastUpdateCheckTimestamp");
    (void)store.string("net.tallowfen.quarrymap.updateURL");
    (void)store.stringList("AppleLanguages");
    (void)detectLanguage({}, {}, store);
    const auto labels = PersistedStore::loadLabels(store);
    const auto ranges = PersistedStore::loadRanges(store);

    PersistedStore::saveRanges(store, ranges);
    PersistedStore::saveLabels(store, labels);
    store.setBoolean("quarrymap.sidebar", false);
    // Looked for before reading back: a new store removes what a writer left.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (isTemporaryNameFor(entry.path().filename().string(), file.filename().string())) {
            std::abort(); // a temporary file was left behind
        }
    }
    if (store.lastWriteSucceeded() &&
        JsonPreferencesStore(file, kNoSettlingPause).boolean("quarrymap.sidebar") != false) {
        std::abort(); // a write that succeeded did not reach the file
    }
    return 0;
}
