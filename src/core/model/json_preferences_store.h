#pragma once

#include <filesystem>
#include <functional>
#include <mutex>

#include "core/model/preferences_store.h"

namespace quarry {

// Preferences in one JSON object file. Reads come from the copy loaded at creation or at this
// store's last change. Every change takes an advisory lock (flock on "<name>.lock" beside the
// file, shared by the window and the command line), re-reads the file (another process may
// have written it), applies itself and replaces the file atomically: a temporary file in the
// same folder, fsync, rename. Two processes changing different keys keep both changes; on the
// same key the last writer wins.
//
// A file that is not a JSON object (nesting too deep counts as not JSON) reads as empty and is
// kept beside the new one as "<name>.unreadable" before the first write replaces it. A file that exists but cannot be
// read at all (permissions, too large), or whose copy cannot be made, is never replaced: the
// store then keeps its changes in memory only and says so once, through the notice handler.
class JsonPreferencesStore final : public PreferencesStore {
public:
    using NoticeHandler = std::function<void(const std::string& message)>;

    explicit JsonPreferencesStore(std::filesystem::path file);

    // $XDG_CONFIG_HOME/quarrymap/preferences.json, else ~/.config/quarrymap/preferences.json.
    static std::filesystem::path defaultPath();

    const std::filesystem::path& path() const { return m_path; }

    std::optional<nlohmann::json> value(std::string_view key) const override;
    void setValue(std::string_view key, nlohmann::json value) override;
    void remove(std::string_view key) override;

    // The outcome of the last write: true when the file was replaced.
    bool lastWriteSucceeded() const;

    // Receives the one message, in the current language, when changes stop reaching the file.
    // By default it is written to standard error. Called on the changing thread, with no lock
    // of this store held.
    void setNoticeHandler(NoticeHandler handler);

private:
    enum class FileState {
        missing,
        read,
        notAnObject, // read, but not a JSON object: kept aside before it is replaced
        unreadable,  // exists but could not be read: never replaced
    };

    nlohmann::json readFile(FileState& state) const;
    bool keepAside() const;
    bool writeFile(const nlohmann::json& contents) const;
    template <typename Change> void update(Change&& change);
    void announceMemoryOnly();

    std::filesystem::path m_path;
    mutable std::mutex m_mutex;
    nlohmann::json m_values;
    bool m_lastWriteSucceeded = true;
    bool m_announced = false;
    NoticeHandler m_notice;
};

} // namespace quarry
