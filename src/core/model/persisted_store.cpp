#include "core/model/persisted_store.h"

#include "core/model/memory_preferences_store.h"
#include "core/model/preferences_store.h"
#include "core/text/bounded_json.h"

namespace quarry {

namespace {

// Runs `edit` on the value stored under `key`, read and written through a store that holds
// that one value, so that the table is read and encoded exactly as by load and save.
template <typename Value>
std::optional<nlohmann::json> editStored(std::string_view key, std::optional<nlohmann::json> value,
                                         Value (*load)(const PreferencesStore&),
                                         void (*save)(PreferencesStore&, const Value&),
                                         const std::function<bool(Value&)>& edit, Value* stored) {
    MemoryPreferencesStore one;
    if (value) {
        one.setValue(key, std::move(*value));
    }
    Value edited = load(one);
    if (edit(edited)) {
        save(one, edited);
    }
    if (stored != nullptr) {
        *stored = load(one);
    }
    return one.value(key);
}

template <typename Value>
Value updateStored(PreferencesStore& store, std::string_view key,
                   Value (*load)(const PreferencesStore&),
                   void (*save)(PreferencesStore&, const Value&),
                   const std::function<bool(Value&)>& edit) {
    Value stored;
    store.modify(key, [&](std::optional<nlohmann::json> value) {
        return editStored(key, std::move(value), load, save, edit, &stored);
    });
    return stored;
}

// `key` names a static text.
template <typename Value>
void changeStoredLater(PreferencesStore& store, std::string_view key,
                       Value (*load)(const PreferencesStore&),
                       void (*save)(PreferencesStore&, const Value&),
                       std::function<bool(Value&)> edit) {
    store.modifyLater(
        key, [key, load, save, edit = std::move(edit)](std::optional<nlohmann::json> value) {
            return editStored<Value>(key, std::move(value), load, save, edit, nullptr);
        });
}

} // namespace

const std::string& SavedRange::displayTitle() const {
    return name && !name->empty() ? *name : range;
}

nlohmann::ordered_json encode(const SavedRange& saved) {
    nlohmann::ordered_json json;
    json["range"] = saved.range;
    if (saved.name) {
        json["name"] = *saved.name;
    }
    return json;
}

std::optional<SavedRange> decodeSavedRange(const nlohmann::json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const auto range = json.find("range");
    if (range == json.end() || !range->is_string()) {
        return std::nullopt;
    }
    SavedRange saved{range->get<std::string>(), std::nullopt};
    if (const auto name = json.find("name"); name != json.end() && !name->is_null()) {
        if (!name->is_string()) {
            return std::nullopt;
        }
        saved.name = name->get<std::string>();
    }
    return saved;
}

LabelTable PersistedStore::loadLabels(const PreferencesStore& store) {
    return store.stringMap(labelsKey).value_or(LabelTable{});
}

void PersistedStore::saveLabels(PreferencesStore& store, const LabelTable& labels) {
    if (labels.empty()) {
        store.remove(labelsKey);
    } else {
        store.setStringMap(labelsKey, labels);
    }
}

std::vector<SavedRange> PersistedStore::loadRanges(const PreferencesStore& store) {
    const auto data = store.data(savedRangesKey);
    if (!data) {
        return {};
    }
    const auto parsed = bounded_json::parse(
        std::string_view(reinterpret_cast<const char*>(data->data()), data->size()), data->size());
    if (!parsed || !parsed->is_array()) {
        return {};
    }
    const nlohmann::json& json = *parsed;
    std::vector<SavedRange> ranges;
    ranges.reserve(json.size());
    for (const auto& element : json) {
        auto saved = decodeSavedRange(element);
        if (!saved) {
            return {};
        }
        ranges.push_back(std::move(*saved));
    }
    return ranges;
}

void PersistedStore::saveRanges(PreferencesStore& store, const std::vector<SavedRange>& ranges) {
    if (ranges.empty()) {
        store.remove(savedRangesKey);
        return;
    }
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& saved : ranges) {
        array.push_back(encode(saved));
    }
    std::string text;
    try {
        // Text that is not UTF-8 cannot be encoded: then nothing is written.
        text = array.dump();
    } catch (const nlohmann::json::exception&) {
        return;
    }
    store.setData(savedRangesKey, PreferencesStore::Data(text.begin(), text.end()));
}

LabelTable PersistedStore::updateLabels(PreferencesStore& store, const LabelsEdit& edit) {
    return updateStored<LabelTable>(store, labelsKey, &loadLabels, &saveLabels, edit);
}

void PersistedStore::changeLabelsLater(PreferencesStore& store, const LabelsEdit& edit) {
    changeStoredLater<LabelTable>(store, labelsKey, &loadLabels, &saveLabels, edit);
}

void PersistedStore::changeRangesLater(PreferencesStore& store, const RangesEdit& edit) {
    changeStoredLater<std::vector<SavedRange>>(store, savedRangesKey, &loadRanges, &saveRanges,
                                               edit);
}

std::vector<SavedRange> PersistedStore::updateRanges(PreferencesStore& store,
                                                     const RangesEdit& edit) {
    return updateStored<std::vector<SavedRange>>(store, savedRangesKey, &loadRanges, &saveRanges,
                                                 edit);
}

} // namespace quarry
