#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "core/model/preferences_store.h"

namespace quarry {

// Preferences in one JSON object file. Reads come from the copy loaded at creation or at this
// store's last change. Every change takes an advisory lock (flock on "<name>.lock" beside the
// file, shared by the window and the command line), re-reads the file (another process or a
// hand edit may have changed it), applies itself to what it read and replaces the file
// atomically: a temporary file in the same folder, fsync, rename. Two processes changing
// different keys keep both changes; on the same key the last writer wins, unless the change is
// made from the stored value (modify), which then keeps what the other wrote. A change that
// leaves the file's contents as they are writes nothing. Keys are written sorted, two spaces
// deep, so a change rewrites only its own lines. A writer killed while writing leaves its
// temporary file behind: the next store made on the file removes it.
//
// An editor that saves in place empties the file before writing it again: a read that finds
// the file empty or not a JSON object is made again after short pauses, and only what it
// still gives then is taken.
// A file that is not a JSON object (nesting too deep counts as not JSON) reads as empty and
// is copied beside itself, under a name no earlier copy holds ("<name>.unreadable", then
// "<name>.unreadable-2", ...), before the first write replaces it. A file that exists but
// cannot be read at all (permissions, too large, a folder or a FIFO in its place), or whose
// copy cannot be made, is never replaced; nor is a file written that would be too large to be
// read back.
// The store then keeps its changes in memory only, over whatever later reads of the file say,
// until a change of the same key is written. Each such failure reaches the notice handler once.
class JsonPreferencesStore final : public PreferencesStore {
public:
    // A preferences file far larger than any real one is not read into memory, and never
    // written.
    static constexpr std::uintmax_t maxFileSize = 16 * 1024 * 1024;

    // The pause between two reads of a file that may be caught in the middle of a write.
    static constexpr std::chrono::milliseconds defaultSettlingPause{20};

    // `settlingPause`: a harness that feeds the store one broken file after another has no
    // editor to wait for.
    explicit JsonPreferencesStore(std::filesystem::path file,
                                  std::chrono::milliseconds settlingPause = defaultSettlingPause);

    // $XDG_CONFIG_HOME/quarrymap/preferences.json, else ~/.config/quarrymap/preferences.json.
    static std::filesystem::path defaultPath();

    const std::filesystem::path& path() const { return m_path; }

    std::optional<nlohmann::json> value(std::string_view key) const override;
    void setValue(std::string_view key, nlohmann::json value) override;
    void remove(std::string_view key) override;
    // Under the lock, the change is given the key's value as the file holds it then.
    void modify(std::string_view key, const Change& change) override;
    std::optional<std::filesystem::path> file() const override;
    // Without the lock: the file is only ever replaced whole, or written in place by hand.
    bool reload() override;

    // The outcome of the last change: true when the file holds it (written, or already so).
    bool lastWriteSucceeded() const;

    // By default notices are written to standard error. The handler is called on the changing
    // thread (for notices met at creation: on the thread that sets it), with no lock of this
    // store held.
    void setNoticeHandler(NoticeHandler handler) override;

private:
    enum class FileState {
        missing,
        read,
        notAnObject, // read, but not a JSON object: set aside before it is replaced
        tooLarge,    // the rest are never replaced
        notAFile,
        unreadable,
    };
    struct FileContents {
        nlohmann::json values = nlohmann::json::object();
        FileState state = FileState::missing;
        int error = 0;
        PreferencesNotice::Occupant occupant = PreferencesNotice::Occupant::folder; // notAFile
        // Empty or not JSON: perhaps caught while an editor writes it in place.
        bool mayBeBeingWritten = false;
    };

    // The notice for a file that could not be read as preferences; nothing for one that could
    // (or is missing).
    static std::optional<PreferencesNotice::Kind> readFailure(FileState state);
    FileContents readFile() const;
    // Reads again, a few times, what may be caught in the middle of a write in place.
    FileContents readSettledFile() const;
    void removeLeftoverCopies() const;
    std::optional<std::filesystem::path> keepAside(int& error) const;
    // `values` with the changes this store could not write laid over them.
    nlohmann::json withUnsaved(nlohmann::json values) const;
    void raise(PreferencesNotice::Kind kind, int error = 0, std::filesystem::path copy = {},
               PreferencesNotice::Occupant occupant = PreferencesNotice::Occupant::folder);
    void deliverNotices();

    std::filesystem::path m_path;
    std::chrono::milliseconds m_settlingPause;
    mutable std::mutex m_mutex;
    nlohmann::json m_values;
    // Changes the file does not hold (nothing: a removal), laid over every later read of it.
    std::map<std::string, std::optional<nlohmann::json>, std::less<>> m_unsaved;
    bool m_lastWriteSucceeded = true;
    std::set<PreferencesNotice::Kind> m_raised;
    std::vector<PreferencesNotice> m_pending;
    NoticeHandler m_notice;
};

} // namespace quarry
