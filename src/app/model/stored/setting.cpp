#include "app/model/stored/setting.h"

namespace quarry::setting_coding {

std::optional<bool> readBoolean(const PreferencesStore& store, std::string_view key) {
    return store.boolean(key);
}

std::optional<bool> readBooleanReading(const PreferencesStore& store, std::string_view key) {
    return store.booleanReading(key);
}

void writeBoolean(PreferencesStore& store, std::string_view key, const bool& value) {
    store.setBoolean(key, value);
}

} // namespace quarry::setting_coding
