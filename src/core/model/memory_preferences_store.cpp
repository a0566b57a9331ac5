#include "core/model/memory_preferences_store.h"

namespace quarry {

MemoryPreferencesStore::MemoryPreferencesStore(nlohmann::json contents) {
    if (contents.is_object()) {
        m_values = std::move(contents);
    }
}

std::optional<nlohmann::json> MemoryPreferencesStore::value(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_values.find(key);
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return *it;
}

void MemoryPreferencesStore::setValue(std::string_view key, nlohmann::json value) {
    std::lock_guard lock(m_mutex);
    m_values[std::string(key)] = std::move(value);
}

void MemoryPreferencesStore::remove(std::string_view key) {
    std::lock_guard lock(m_mutex);
    m_values.erase(std::string(key));
}

void MemoryPreferencesStore::modify(std::string_view key, const Change& change) {
    std::lock_guard lock(m_mutex);
    const auto it = m_values.find(key);
    auto changed = change(it == m_values.end() ? std::nullopt : std::optional(*it));
    if (changed) {
        m_values[std::string(key)] = std::move(*changed);
    } else {
        m_values.erase(std::string(key));
    }
}

bool MemoryPreferencesStore::contains(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    return m_values.contains(key);
}

} // namespace quarry
