#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/model/mac_address.h"
#include "core/result.h"

namespace quarry {

class PreferencesStore;

// One favourite range of the sidebar: the text as typed and an optional name.
struct SavedRange {
    std::string range;
    std::optional<std::string> name;

    // Two favourites with the same text are the same item in lists.
    const std::string& id() const { return range; }
    // The name when present and not empty, else the range text.
    const std::string& displayTitle() const;

    friend bool operator==(const SavedRange&, const SavedRange&) = default;
};

// {"range": ..., "name": ...}, "name" only when present.
nlohmann::ordered_json encode(const SavedRange& saved);
// Needs "range" as a text; "name" may be missing or null; other keys are ignored.
std::optional<SavedRange> decodeSavedRange(const nlohmann::json& json);

// The user's labels and favourite ranges in a preferences store. Every operation reads or
// writes the whole table or list; an empty one removes its key; anything malformed reads as
// empty.
class PersistedStore {
public:
    static constexpr std::string_view labelsKey = "quarrymap.labels";
    static constexpr std::string_view savedRangesKey = "quarrymap.savedRanges";

    static LabelTable loadLabels(const PreferencesStore& store);
    static void saveLabels(PreferencesStore& store, const LabelTable& labels);
    static std::vector<SavedRange> loadRanges(const PreferencesStore& store);
    static void saveRanges(PreferencesStore& store, const std::vector<SavedRange>& ranges);
};

} // namespace quarry
