#pragma once

#include "core/model/preferences_store.h"
#include "core/model/raw_value.h"

#include <optional>
#include <string>
#include <string_view>

namespace quarry {

// A preference bound to its key: how its value is read from the preferences store and written
// back. Whoever follows the preference holds its value; this only knows the way to the store.
//
// A missing value, one of another type or an unknown word reads as the fallback, and reading
// writes nothing. Every write reaches the store, also of the value already there, so that the
// file records each assignment the user made.
template <typename T> struct Setting {
    using Reader = std::optional<T> (*)(const PreferencesStore& store, std::string_view key);
    using Writer = void (*)(PreferencesStore& store, std::string_view key, const T& value);

    std::string_view key;
    T fallback;
    Reader reader;
    Writer writer;

    T read(const PreferencesStore& store) const { return reader(store, key).value_or(fallback); }
    void write(PreferencesStore& store, const T& value) const { writer(store, key, value); }
};

namespace setting_coding {

std::optional<bool> readBoolean(const PreferencesStore& store, std::string_view key);
std::optional<bool> readBooleanReading(const PreferencesStore& store, std::string_view key);
void writeBoolean(PreferencesStore& store, std::string_view key, const bool& value);

template <typename E>
std::optional<E> readWord(const PreferencesStore& store, std::string_view key) {
    const auto word = store.string(key);
    return word ? fromRawValue<E>(*word) : std::nullopt;
}

template <typename E>
void writeWord(PreferencesStore& store, std::string_view key, const E& value) {
    store.setString(key, std::string(rawValue(value)));
}

} // namespace setting_coding

// Stored as a JSON Boolean; "true" or 1 read as the fallback.
constexpr Setting<bool> booleanSetting(std::string_view key, bool fallback) {
    return {key, fallback, &setting_coding::readBoolean, &setting_coding::writeBoolean};
}

// Stored as a JSON Boolean, and any stored value read as the store's Boolean reading
// (PreferencesStore::booleanReading): "YES" and 1 read as true, "no" and "maybe" as false.
constexpr Setting<bool> booleanReadingSetting(std::string_view key, bool fallback) {
    return {key, fallback, &setting_coding::readBooleanReading, &setting_coding::writeBoolean};
}

// A closed enumeration stored as its raw value (`rawValue`, `fromRawValue`), case and all.
template <typename E> constexpr Setting<E> wordSetting(std::string_view key, E fallback) {
    return {key, fallback, &setting_coding::readWord<E>, &setting_coding::writeWord<E>};
}

} // namespace quarry
