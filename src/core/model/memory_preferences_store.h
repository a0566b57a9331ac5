#pragma once

#include <mutex>

#include "core/model/preferences_store.h"

namespace quarry {

// Preferences held in memory only: for tests and for runs that must not touch the user's file.
class MemoryPreferencesStore final : public PreferencesStore {
public:
    MemoryPreferencesStore() = default;
    explicit MemoryPreferencesStore(nlohmann::json contents);

    std::optional<nlohmann::json> value(std::string_view key) const override;
    void setValue(std::string_view key, nlohmann::json value) override;
    void remove(std::string_view key) override;
    void modify(std::string_view key, const Change& change) override;

    bool contains(std::string_view key) const;

private:
    mutable std::mutex m_mutex;
    nlohmann::json m_values = nlohmann::json::object();
};

} // namespace quarry
