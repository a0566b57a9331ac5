#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/model/preferences_store.h"

struct stat;
struct statx_timestamp;

namespace quarry {

class FileLock;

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
// the file empty or not a JSON object is made again after short pauses. A file still caught so
// is someone's write in progress, never a reason to drop keys: a reload keeps the values it
// had, and a change is written over what this process last read whole of that same file.
// When the file was replaced since (another writer) and is caught empty, what it holds is
// unknown here: the change waits in memory and is written with the next change or reload
// that reads the file whole (the worker tries again by itself), or once the file has stayed
// empty for `emptyFilePatience`. So does a change on the worker to a file never read whole
// (caught empty when the store was made). Only a file that is absent starts afresh.
// A file that is not a JSON object (nesting too deep counts as not JSON) reads as empty when
// the store is made, and is copied beside itself, under a name no earlier copy holds
// ("<name>.unreadable", then "<name>.unreadable-2", ...), before a write replaces it. A file that
// exists but cannot be read at all (permissions, too large, a folder or a FIFO in its place), or
// whose copy cannot be made, is never replaced; nor is a file written that would be too large to be
// read back.
// The store then keeps its changes in memory only, over whatever later reads of the file say,
// until a change of the same key is written. Each such failure reaches the notice handler once.
//
// Written in the background (the window), changes and reloads go to one worker in the order
// given; changes waiting together are written in one go, each applied in turn to what the file
// holds, as they would have been one by one. The worker does not wait on the lock for good: it
// tries again and again, and tells waitingForLock once another program has held it for
// `lockPatience`.
class JsonPreferencesStore final : public PreferencesStore {
public:
    // A preferences file far larger than any real one is not read into memory, and never
    // written.
    static constexpr std::uintmax_t maxFileSize = 16 * 1024 * 1024;
    static constexpr std::chrono::milliseconds defaultLockPatience{3000};

    // The pause between two reads of a file that may be caught in the middle of a write.
    static constexpr std::chrono::milliseconds defaultSettlingPause{20};
    // An empty file not written for this long is no editor's write in progress.
    static constexpr std::chrono::seconds emptyFilePatience{10};

    // `settlingPause`: a harness that feeds the store one broken file after another has no
    // editor to wait for.
    explicit JsonPreferencesStore(std::filesystem::path file,
                                  std::chrono::milliseconds settlingPause = defaultSettlingPause);
    // Ends the worker once it wrote what it was given, unless it waits for the lock.
    ~JsonPreferencesStore() override;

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

    void writeInBackground() override;
    void writeInBackground(std::chrono::milliseconds lockPatience);
    bool writesInBackground() const override;
    void modifyLater(std::string_view key, Change change) override;
    std::uint64_t changesGiven() const override;
    std::uint64_t changesShown() const override;
    std::shared_ptr<void> listen(WriterListener listener) override;
    bool flush(std::chrono::milliseconds limit) override;

    // The outcome of the last change: true when the file holds it (written, or already so).
    bool lastWriteSucceeded() const;

    // By default notices are written to standard error. The handler is called on the changing
    // thread (for notices met at creation: on the thread that sets it), with no lock of this
    // store held.
    void setNoticeHandler(NoticeHandler handler) override;

private:
    enum class FileState {
        missing,
        empty, // perhaps caught while an editor writes it in place
        read,
        notAnObject, // read, but not a JSON object: set aside before it is replaced
        tooLarge,    // the rest are never replaced
        notAFile,
        unreadable,
    };
    // Which file a path led to: a writer's rename makes another, an editor that saves in place
    // keeps it.
    struct FileIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        // Where the file system tells it: an inode number freed by a rename may come back.
        std::int64_t bornSeconds = 0;
        std::uint32_t bornNanoseconds = 0;
        friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    };
    struct FileContents {
        nlohmann::json values = nlohmann::json::object();
        FileState state = FileState::missing;
        int error = 0;
        PreferencesNotice::Occupant occupant = PreferencesNotice::Occupant::folder; // notAFile
        // Empty or not JSON: perhaps caught while an editor writes it in place.
        bool mayBeBeingWritten = false;
        std::optional<FileIdentity> identity; // a regular file that was read
        bool writtenLately = false;           // within emptyFilePatience
    };

    struct Request {
        enum class Kind { change, changeLater, reload };
        Kind kind = Kind::change;
        std::string key;
        Change change;
        std::uint64_t ticket = 0; // changeLater: its number among them
        std::uint64_t given = 0;  // changes given up to this one, at once or later
    };
    // Hands `request` to the worker, with m_mutex held.
    void enqueue(Request request);
    void makeFolder() const;
    struct Listeners;

    // The notice for a file that could not be read as preferences; nothing for one that could
    // (or is missing).
    static std::optional<PreferencesNotice::Kind> readFailure(FileState state);
    FileContents readFile() const;
    // `born`: nothing where the file system does not tell it.
    static FileIdentity identityOf(const struct stat& info, const struct statx_timestamp* born);
    // The file the path leads to now, if a regular one.
    std::optional<FileIdentity> currentFile() const;
    // Reads again, a few times, what may be caught in the middle of a write in place.
    FileContents readSettledFile() const;
    void removeLeftoverCopies() const;
    std::optional<std::filesystem::path> keepAside(int& error) const;
    // A file read whole (or found absent) becomes what later writes start from.
    void takeAsBase(const FileContents& contents);
    // With m_writeMutex held: the changes are kept in memory, over every later read of the file.
    void keepInMemory(const std::vector<Request>& requests);
    // `values` with the changes this store could not write laid over them.
    nlohmann::json withUnsaved(nlohmann::json values) const;
    // The value the writer takes `key` to hold in `values`: the one it could not write, if any.
    std::optional<nlohmann::json> storedValue(const nlohmann::json& values,
                                              std::string_view key) const;
    // With m_writeMutex and the file lock held: applies the changes in turn to what the file
    // holds (with those held back for a file caught being written) and writes it once.
    enum class Writer { atOnce, worker };
    void writeChanges(const std::vector<Request>& requests, Writer writer);
    // Replaces the file with `values`, the one there set aside first; false when not written.
    bool writeFile(const nlohmann::json& values, bool setAsideFirst);
    // With m_writeMutex held: takes what the file holds now into m_stored.
    void readStored();
    // What the writer holds becomes what the store gives, unless a change was given since
    // `given` (it will be written next). Returns whether the values given changed, if asked.
    enum class Compare { no, yes };
    bool publishStored(std::uint64_t given, Compare compare);
    void work();
    void runBatch(std::vector<Request> batch);
    std::vector<Request> takeQueued();
    void showLater(const Request& request);
    // The file lock, tried until held (`meanwhile` runs between tries), or nothing when the
    // store is ending.
    std::unique_ptr<FileLock> lockPatiently(const std::function<void()>& meanwhile);
    void tell(WriterEvent event) const;
    void raise(PreferencesNotice::Kind kind, int error = 0, std::filesystem::path copy = {},
               PreferencesNotice::Occupant occupant = PreferencesNotice::Occupant::folder);
    void deliverNotices();

    std::filesystem::path m_path;
    std::chrono::milliseconds m_settlingPause;

    // The writer's side: one writer at a time (the worker, or the changing thread).
    std::mutex m_writeMutex;
    // What the file held when last read or written, with m_unsaved laid over it.
    nlohmann::json m_stored;
    // What the file held when last read whole or written (empty: absent), and which file it was.
    nlohmann::json m_base = nlohmann::json::object();
    std::optional<FileIdentity> m_baseFile;
    // Changes the file does not hold (nothing: a removal), laid over every later read of it.
    std::map<std::string, std::optional<nlohmann::json>, std::less<>> m_unsaved;
    // The keys of m_unsaved that wait for the file to read whole, to be written then.
    std::set<std::string, std::less<>> m_heldBack;
    std::atomic<bool> m_lastWriteSucceeded = true;

    // What readers get: m_stored, with the changes not yet written laid over it.
    mutable std::mutex m_mutex;
    nlohmann::json m_values;
    // Changes given (at once or later) and later ones shown, to tell when m_stored may stand.
    std::uint64_t m_given = 0;
    std::uint64_t m_laterGiven = 0;
    std::uint64_t m_laterShown = 0;
    std::set<PreferencesNotice::Kind> m_raised;
    std::vector<PreferencesNotice> m_pending;
    NoticeHandler m_notice;

    // The worker's queue.
    std::mutex m_queueMutex;
    std::condition_variable m_queueSignal;
    std::deque<Request> m_queue;
    bool m_working = false;
    // Changes wait for the file to read whole: the worker tries them again by itself.
    std::atomic<bool> m_holdingBack = false;
    bool m_stopping = false;
    std::chrono::milliseconds m_lockPatience = defaultLockPatience;
    std::shared_ptr<Listeners> m_listeners;
    std::thread m_worker;
};

} // namespace quarry
