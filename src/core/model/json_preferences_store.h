#pragma once

#include <filesystem>
#include <mutex>

#include "core/model/preferences_store.h"

namespace quarry {

// Preferences in one JSON object file. Reads come from the copy loaded at creation or at this
// store's last change. Every change re-reads the file (another process may have written it),
// applies itself and replaces the file atomically: a temporary file in the same folder, fsync,
// rename; when two processes change the same key, the last writer wins. A file that is not a JSON
// object reads as empty and is kept beside the new one as "<name>.unreadable" before the first
// write replaces it.
class JsonPreferencesStore final : public PreferencesStore {
public:
    explicit JsonPreferencesStore(std::filesystem::path file);

    // $XDG_CONFIG_HOME/quarrymap/preferences.json, else ~/.config/quarrymap/preferences.json.
    static std::filesystem::path defaultPath();

    const std::filesystem::path& path() const { return m_path; }

    std::optional<nlohmann::json> value(std::string_view key) const override;
    void setValue(std::string_view key, nlohmann::json value) override;
    void remove(std::string_view key) override;

    // The outcome of the last write: true when the file was replaced.
    bool lastWriteSucceeded() const;

private:
    // The file's object; empty when missing. `unreadable` tells a file that exists but is too
    // large, unreadable or not a JSON object.
    nlohmann::json readFile(bool* unreadable) const;
    bool writeFile(const nlohmann::json& contents, bool keepOldFile);
    template <typename Change> void update(Change&& change);

    std::filesystem::path m_path;
    mutable std::mutex m_mutex;
    nlohmann::json m_values;
    bool m_lastWriteSucceeded = true;
};

} // namespace quarry
