#pragma once

#include <functional>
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
// empty. Another window may change them at any time: a change the user makes goes through an
// update, which applies it to what is stored at that moment.
class PersistedStore {
public:
    // Edits a table or list in place; returns false when it left it as it was, which then
    // writes nothing.
    using LabelsEdit = std::function<bool(LabelTable&)>;
    using RangesEdit = std::function<bool(std::vector<SavedRange>&)>;

    static constexpr std::string_view labelsKey = "quarrymap.labels";
    static constexpr std::string_view savedRangesKey = "quarrymap.savedRanges";

    static LabelTable loadLabels(const PreferencesStore& store);
    static void saveLabels(PreferencesStore& store, const LabelTable& labels);
    static std::vector<SavedRange> loadRanges(const PreferencesStore& store);
    static void saveRanges(PreferencesStore& store, const std::vector<SavedRange>& ranges);

    // Applies `edit` to the table or list as stored now and stores the result in one change of
    // the store, so that entries another writer stored meanwhile are kept. Returns what is
    // then stored.
    static LabelTable updateLabels(PreferencesStore& store, const LabelsEdit& edit);
    static std::vector<SavedRange> updateRanges(PreferencesStore& store, const RangesEdit& edit);
    // As update, through the store's modifyLater: `edit` may run later, and more than once, on
    // the store's worker, so it owns what it uses.
    static void changeLabelsLater(PreferencesStore& store, const LabelsEdit& edit);
    static void changeRangesLater(PreferencesStore& store, const RangesEdit& edit);
};

} // namespace quarry
