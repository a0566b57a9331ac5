#include "core/model/json_preferences_store.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/io/atomic_file.h"
#include "core/io/text_sink.h"
#include "core/text/bounded_json.h"

namespace quarry {

namespace {

// Beside "preferences.json": "preferences.json.unreadable", then "...unreadable-2" and on.
constexpr int kMaxSetAsideCopies = 1000;

// An editor that saves in place truncates the file, then writes it: a reader in between sees
// an empty or a partial file. Such a read is taken only once reading again, this often and
// the store's settling pause apart, still gives it.
constexpr int kSettlingReads = 10;

// How often a worker holding changes back for a file caught empty reads it again.
constexpr std::chrono::milliseconds kHeldBackRetryPause{100};

// What reading the file gave: its bytes, or why there are none.
struct FileBytes {
    enum class Outcome { read, missing, tooLarge, notAFile, failed };
    Outcome outcome = Outcome::failed;
    std::string bytes;
    int error = 0;
    PreferencesNotice::Occupant occupant = PreferencesNotice::Occupant::folder; // notAFile
    struct stat info {};
    std::optional<statx_timestamp> born; // where the file system tells it
};

// The birth time of the file open as `fd`, or of the one at `path` when `fd` is AT_FDCWD.
std::optional<statx_timestamp> birthOf(int fd, const char* path) {
    struct statx info {};
    const int flags = fd == AT_FDCWD ? 0 : AT_EMPTY_PATH;
    if (::statx(fd, fd == AT_FDCWD ? path : "", flags, STATX_BTIME, &info) != 0 ||
        (info.stx_mask & STATX_BTIME) == 0) {
        return std::nullopt;
    }
    return info.stx_btime;
}

// What stands in the file's place, given that it is not a regular file.
PreferencesNotice::Occupant occupantOf(mode_t mode) {
    using Occupant = PreferencesNotice::Occupant;
    if (S_ISSOCK(mode)) {
        return Occupant::socket;
    }
    if (S_ISFIFO(mode)) {
        return Occupant::fifo;
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return Occupant::device;
    }
    return Occupant::folder;
}

FileBytes readAll(const std::filesystem::path& path) {
    FileBytes result;
    // Non-blocking, so that a FIFO or a device in the file's place is seen by fstat below
    // rather than waited on (opening a FIFO for reading waits for a writer). Reads of a
    // regular file ignore the flag.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        result.error = errno;
        result.outcome = errno == ENOENT ? FileBytes::Outcome::missing : FileBytes::Outcome::failed;
        // A socket cannot be opened at all (ENXIO): what is there says more than the error.
        struct stat info {};
        if (result.error != ENOENT && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            result.outcome = FileBytes::Outcome::notAFile;
            result.occupant = occupantOf(info.st_mode);
        }
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        result.outcome = FileBytes::Outcome::notAFile;
        result.occupant = occupantOf(info.st_mode);
    } else if (static_cast<std::uintmax_t>(info.st_size) > JsonPreferencesStore::maxFileSize) {
        result.outcome = FileBytes::Outcome::tooLarge;
    } else {
        result.info = info;
        result.born = birthOf(fd, nullptr);
        result.bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < result.bytes.size()) {
            const ssize_t n = ::read(fd, result.bytes.data() + done, result.bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                result.error = errno;
                ::close(fd);
                return result;
            }
            if (n == 0) {
                break; // shrank while being read
            }
            done += static_cast<std::size_t>(n);
        }
        result.bytes.resize(done);
        result.outcome = FileBytes::Outcome::read;
    }
    ::close(fd);
    return result;
}

// Whether a writer of `file` left a temporary copy in its folder: cheap enough for every start,
// where taking the lock is not.
bool hasLeftoverCopies(const std::filesystem::path& file) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const std::string target = file.filename().string();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (isTemporaryNameFor(it->path().filename().string(), target) &&
            it->symlink_status(typeError).type() == std::filesystem::file_type::regular) {
            return true;
        }
    }
    return false;
}

void writeToStandardError(const PreferencesNotice& notice) {
    const std::string line = "Quarrymap: " + notice.message() + "\n";
    (void)FdSink(STDERR_FILENO).write(line);
}

// The file's text: sorted keys, two spaces deep, so that unchanged keys keep their bytes.
// Text that is not UTF-8 is written with U+FFFD rather than failing the whole file.
std::string serialise(const nlohmann::json& values) {
    return values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Whether setting `key` to `value` (removing it for nothing) changes `values`. Compared as
// written, so that 1 and 1.0, which JSON equality confuses, stay apart.
bool changes(const nlohmann::json& values, std::string_view key,
             const std::optional<nlohmann::json>& value) {
    const auto it = values.find(key);
    if (it == values.end() || !value) {
        return (it == values.end()) != !value;
    }
    return serialise(*it) != serialise(*value);
}

std::optional<nlohmann::json> valueIn(const nlohmann::json& values, std::string_view key) {
    const auto it = values.find(key);
    return it == values.end() ? std::nullopt : std::optional(*it);
}

void apply(nlohmann::json& values, std::string_view key, std::optional<nlohmann::json> value) {
    if (value) {
        values[std::string(key)] = std::move(*value);
    } else {
        values.erase(std::string(key));
    }
}

} // namespace

// Holds flock(LOCK_EX) on "<file>.lock" for its lifetime. The lock is on a file of its own
// because the preferences file is replaced by rename: a lock on it would stay with the old
// inode. Without a lock file (a read-only folder) nothing can be written anyway.
class FileLock {
public:
    enum class Wait { untilFree, never };

    explicit FileLock(const std::filesystem::path& file, Wait wait = Wait::untilFree) {
        const std::string lockPath = file.string() + ".lock";
        m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            return;
        }
        const int operation = wait == Wait::untilFree ? LOCK_EX : LOCK_EX | LOCK_NB;
        int result = 0;
        while ((result = ::flock(m_fd, operation)) != 0 && errno == EINTR) {
        }
        m_held = result == 0;
    }
    ~FileLock() {
        if (m_fd >= 0) {
            ::close(m_fd); // releases the lock
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return m_held; }
    // Without a lock file nothing can be written: there is no use waiting.
    bool opened() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    bool m_held = false;
};

struct JsonPreferencesStore::Listeners {
    std::mutex mutex;
    std::map<int, WriterListener> byId;
    int next = 0;
};

JsonPreferencesStore::JsonPreferencesStore(std::filesystem::path file,
                                           std::chrono::milliseconds settlingPause)
    : m_path(std::move(file)), m_settlingPause(settlingPause), m_notice(writeToStandardError),
      m_listeners(std::make_shared<Listeners>()) {
    removeLeftoverCopies();
    auto contents = readSettledFile();
    // Caught empty or damaged, the file is not known whole: a write only sets it aside.
    m_base = contents.values;
    m_baseFile = contents.mayBeBeingWritten ? std::nullopt : contents.identity;
    m_stored = std::move(contents.values);
    m_values = m_stored;
    // Told when a handler is set, or with the next change's notices.
    if (const auto failure = readFailure(contents.state)) {
        raise(*failure, contents.error, {}, contents.occupant);
    }
}

std::optional<PreferencesNotice::Kind> JsonPreferencesStore::readFailure(FileState state) {
    switch (state) {
    case FileState::notAnObject:
        return PreferencesNotice::Kind::notAnObject;
    case FileState::tooLarge:
        return PreferencesNotice::Kind::tooLarge;
    case FileState::notAFile:
        return PreferencesNotice::Kind::notAFile;
    case FileState::unreadable:
        return PreferencesNotice::Kind::unreadable;
    case FileState::missing:
    case FileState::empty:
    case FileState::read:
        break;
    }
    return std::nullopt;
}

std::filesystem::path JsonPreferencesStore::defaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    // A relative XDG_CONFIG_HOME is invalid by the base-directory rules and is ignored.
    if (config != nullptr && config[0] == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home != nullptr && home[0] != '\0' ? home : "/") / ".config";
    }
    return base / "quarrymap" / "preferences.json";
}

JsonPreferencesStore::FileContents JsonPreferencesStore::readFile() const {
    FileContents contents;
    auto file = readAll(m_path);
    switch (file.outcome) {
    case FileBytes::Outcome::missing:
        return contents;
    case FileBytes::Outcome::tooLarge:
        contents.state = FileState::tooLarge;
        return contents;
    case FileBytes::Outcome::notAFile:
        contents.state = FileState::notAFile;
        contents.occupant = file.occupant;
        return contents;
    case FileBytes::Outcome::failed:
        contents.state = FileState::unreadable;
        contents.error = file.error;
        return contents;
    case FileBytes::Outcome::read:
        break;
    }
    contents.identity = identityOf(file.info, file.born ? &*file.born : nullptr);
    const auto modified = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(file.info.st_mtim.tv_sec) +
            std::chrono::nanoseconds(file.info.st_mtim.tv_nsec)));
    contents.writtenLately = std::chrono::system_clock::now() - modified < emptyFilePatience;
    auto parsed = bounded_json::parse(file.bytes, maxFileSize);
    if (!parsed || !parsed->is_object()) {
        contents.state = file.bytes.empty() ? FileState::empty : FileState::notAnObject;
        contents.mayBeBeingWritten = true;
        return contents;
    }
    contents.state = FileState::read;
    contents.values = std::move(*parsed);
    return contents;
}

JsonPreferencesStore::FileIdentity
JsonPreferencesStore::identityOf(const struct stat& info, const struct statx_timestamp* born) {
    FileIdentity identity{static_cast<std::uint64_t>(info.st_dev),
                          static_cast<std::uint64_t>(info.st_ino)};
    if (born) {
        identity.bornSeconds = born->tv_sec;
        identity.bornNanoseconds = born->tv_nsec;
    }
    return identity;
}

std::optional<JsonPreferencesStore::FileIdentity> JsonPreferencesStore::currentFile() const {
    struct stat info {};
    if (::stat(m_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    const auto born = birthOf(AT_FDCWD, m_path.c_str());
    return identityOf(info, born ? &*born : nullptr);
}

JsonPreferencesStore::FileContents JsonPreferencesStore::readSettledFile() const {
    FileContents contents = readFile();
    for (int read = 1; read < kSettlingReads && contents.mayBeBeingWritten; ++read) {
        std::this_thread::sleep_for(m_settlingPause);
        contents = readFile();
    }
    return contents;
}

// Leftovers are removed only when no other writer holds the lock: one that does may be
// writing its temporary copy this very moment (and each copy is taken only once its own lock is
// free). The lock is not waited for, so that a writer stopped while holding it does not hold up
// this start; the next start removes them.
void JsonPreferencesStore::removeLeftoverCopies() const {
    if (!hasLeftoverCopies(m_path)) {
        return;
    }
    const FileLock lock(m_path, FileLock::Wait::never);
    if (!lock.held()) {
        return;
    }
    removeLeftoverTemporaries(m_path.string());
}

// Keeps a file we could not understand rather than overwrite it, under a name of its own so
// that no earlier copy is lost.
std::optional<std::filesystem::path> JsonPreferencesStore::keepAside(int& error) const {
    const std::string base = m_path.string() + ".unreadable";
    for (int n = 1; n <= kMaxSetAsideCopies; ++n) {
        std::filesystem::path copy = n == 1 ? base : base + "-" + std::to_string(n);
        std::error_code ec;
        // Fails when the name is taken: copies are never overwritten.
        if (std::filesystem::copy_file(m_path, copy, std::filesystem::copy_options::none, ec)) {
            return copy;
        }
        if (ec != std::errc::file_exists) {
            error = ec.value();
            return std::nullopt;
        }
    }
    error = EEXIST;
    return std::nullopt;
}

void JsonPreferencesStore::modify(std::string_view key, const Change& change) {
    if (writesInBackground()) {
        std::lock_guard lock(m_mutex);
        apply(m_values, key, change(valueIn(m_values, key)));
        enqueue({Request::Kind::change, std::string(key), change});
        return;
    }
    {
        std::lock_guard writing(m_writeMutex);
        makeFolder();
        FileLock fileLock(m_path);
        writeChanges({{Request::Kind::change, std::string(key), change}}, Writer::atOnce);
        publishStored(0, Compare::no);
    }
    // Outside the lock: a handler may call back into this very store.
    deliverNotices();
}

void JsonPreferencesStore::modifyLater(std::string_view key, Change change) {
    if (!writesInBackground()) {
        modify(key, change);
        return;
    }
    std::lock_guard lock(m_mutex);
    enqueue({Request::Kind::changeLater, std::string(key), std::move(change), ++m_laterGiven});
}

void JsonPreferencesStore::enqueue(Request request) {
    if (request.kind != Request::Kind::reload) {
        ++m_given;
    }
    request.given = m_given;
    {
        std::lock_guard queue(m_queueMutex);
        m_queue.push_back(std::move(request));
    }
    m_queueSignal.notify_all();
}

void JsonPreferencesStore::makeFolder() const {
    std::error_code ignored;
    if (!m_path.parent_path().empty()) {
        std::filesystem::create_directories(m_path.parent_path(), ignored);
    }
}

std::optional<nlohmann::json> JsonPreferencesStore::storedValue(const nlohmann::json& values,
                                                                std::string_view key) const {
    if (const auto unsaved = m_unsaved.find(key); unsaved != m_unsaved.end()) {
        return unsaved->second;
    }
    return valueIn(values, key);
}

// Each change is made to the value the file holds after the ones before it, with what this
// process holds and could not write counted as stored.
void JsonPreferencesStore::writeChanges(const std::vector<Request>& requests, Writer writer) {
    FileContents current = readSettledFile();
    m_holdingBack = false;
    switch (current.state) {
    case FileState::tooLarge:
    case FileState::notAFile:
    case FileState::unreadable:
        // Never replace what could not be read: this process goes on with its own copy.
        keepInMemory(requests);
        raise(*readFailure(current.state), current.error, {}, current.occupant);
        return;
    case FileState::empty:
        // Emptied just now, and not the file last read whole: its keys are unknown here. A
        // store that writes at once and never read the file whole knows no key to keep, and
        // has no worker to try again: it writes.
        if (current.identity != m_baseFile && current.writtenLately &&
            (m_baseFile || writer == Writer::worker)) {
            keepInMemory(requests);
            for (const auto& each : requests) {
                m_heldBack.insert(each.key);
            }
            m_holdingBack = true;
            return;
        }
        break;
    case FileState::missing:
    case FileState::read:
        takeAsBase(current);
        break;
    case FileState::notAnObject:
        break;
    }
    // A file caught empty or damaged is written over what was last read of it whole.
    nlohmann::json changed = m_base;
    std::vector<std::string> keys;
    for (const auto& each : requests) {
        auto value = each.change(storedValue(changed, each.key));
        m_unsaved.erase(each.key);
        apply(changed, each.key, std::move(value));
        keys.push_back(each.key);
    }
    for (const auto& key : m_heldBack) {
        if (const auto unsaved = m_unsaved.find(key); unsaved != m_unsaved.end()) {
            apply(changed, key, unsaved->second);
            m_unsaved.erase(unsaved);
        }
        keys.push_back(key);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const bool anyChange = std::any_of(keys.begin(), keys.end(), [&](const std::string& key) {
        return changes(m_base, key, valueIn(changed, key));
    });
    const bool written = !anyChange || writeFile(changed, current.state == FileState::notAnObject);
    m_lastWriteSucceeded = written;
    if (written) {
        m_heldBack.clear();
        if (anyChange) {
            m_base = changed;
            m_baseFile = currentFile();
        }
        m_stored = withUnsaved(std::move(changed));
        return;
    }
    // Not written: the changes join those this process keeps in memory.
    for (const auto& key : keys) {
        m_unsaved[key] = valueIn(changed, key);
    }
    m_stored = withUnsaved(m_base);
}

void JsonPreferencesStore::keepInMemory(const std::vector<Request>& requests) {
    for (const auto& each : requests) {
        auto value = each.change(valueIn(m_stored, each.key));
        m_unsaved[each.key] = value;
        apply(m_stored, each.key, std::move(value));
    }
    m_lastWriteSucceeded = false;
}

void JsonPreferencesStore::takeAsBase(const FileContents& contents) {
    m_base = contents.values;
    m_baseFile = contents.identity;
}

// Written, the file is what this process reads from now on.
bool JsonPreferencesStore::writeFile(const nlohmann::json& values, bool setAsideFirst) {
    using Kind = PreferencesNotice::Kind;
    const std::string text = serialise(values);
    int error = 0;
    std::optional<std::filesystem::path> copy;
    if (text.size() > maxFileSize) {
        // The file stays as it was: every other setting must still read back.
        raise(Kind::tooLargeToSave);
        return false;
    }
    if (setAsideFirst && !(copy = keepAside(error))) {
        raise(Kind::notSetAside, error);
        return false;
    }
    // The file may hold what the user keeps to themselves (labels, favourites).
    error = writeFileAtomically(m_path.string(), text, FileAccess::ownerOnly);
    if (error != 0) {
        raise(Kind::notSaved, error);
        if (copy) {
            // The damaged file is still in place: the next write copies it again.
            std::error_code ignored;
            std::filesystem::remove(*copy, ignored);
        }
        return false;
    }
    if (copy) {
        raise(Kind::setAside, 0, std::move(*copy));
    }
    return true;
}

void JsonPreferencesStore::readStored() {
    auto contents = readSettledFile();
    if (const auto failure = readFailure(contents.state)) {
        raise(*failure, contents.error, {}, contents.occupant);
    }
    if (contents.mayBeBeingWritten) {
        return; // says nothing of the keys: the values stay as they were
    }
    if (contents.state == FileState::missing || contents.state == FileState::read) {
        takeAsBase(contents);
    }
    m_stored = withUnsaved(std::move(contents.values));
}

bool JsonPreferencesStore::publishStored(std::uint64_t given, Compare compare) {
    nlohmann::json values = m_stored;
    const std::string text = compare == Compare::yes ? serialise(values) : std::string();
    {
        std::lock_guard lock(m_mutex);
        if (m_given != given) {
            return false;
        }
        m_values.swap(values);
    }
    // `values` is now what the store gave before.
    return compare == Compare::yes && serialise(values) != text;
}

// With m_writeMutex held.
nlohmann::json JsonPreferencesStore::withUnsaved(nlohmann::json values) const {
    for (const auto& [key, value] : m_unsaved) {
        apply(values, key, value);
    }
    return values;
}

void JsonPreferencesStore::raise(PreferencesNotice::Kind kind, int error,
                                 std::filesystem::path copy, PreferencesNotice::Occupant occupant) {
    std::lock_guard lock(m_mutex);
    if (kind != PreferencesNotice::Kind::setAside && !m_raised.insert(kind).second) {
        return;
    }
    m_pending.push_back({kind, m_path, std::move(copy), error, occupant});
}

void JsonPreferencesStore::deliverNotices() {
    NoticeHandler notice;
    std::vector<PreferencesNotice> pending;
    {
        std::lock_guard lock(m_mutex);
        notice = m_notice;
        pending.swap(m_pending);
    }
    for (const auto& each : pending) {
        notice(each);
    }
}

bool JsonPreferencesStore::reload() {
    if (writesInBackground()) {
        std::lock_guard lock(m_mutex);
        enqueue({Request::Kind::reload, {}, {}});
        return false;
    }
    bool changed = false;
    {
        std::lock_guard writing(m_writeMutex);
        if (m_heldBack.empty()) {
            readStored();
        } else {
            // What waited for the file to read whole is written once it does.
            makeFolder();
            FileLock fileLock(m_path);
            writeChanges({}, Writer::atOnce);
        }
        changed = publishStored(0, Compare::yes);
    }
    deliverNotices();
    return changed;
}

// --- Writing on a worker -----------------------------------------------------------------------

void JsonPreferencesStore::writeInBackground() {
    writeInBackground(defaultLockPatience);
}

void JsonPreferencesStore::writeInBackground(std::chrono::milliseconds lockPatience) {
    if (writesInBackground()) {
        return;
    }
    m_lockPatience = lockPatience;
    m_worker = std::thread([this] { work(); });
}

bool JsonPreferencesStore::writesInBackground() const {
    return m_worker.joinable();
}

JsonPreferencesStore::~JsonPreferencesStore() {
    if (!writesInBackground()) {
        return;
    }
    {
        std::lock_guard queue(m_queueMutex);
        m_stopping = true;
    }
    m_queueSignal.notify_all();
    m_worker.join();
}

std::uint64_t JsonPreferencesStore::changesGiven() const {
    std::lock_guard lock(m_mutex);
    return m_laterGiven;
}

std::uint64_t JsonPreferencesStore::changesShown() const {
    std::lock_guard lock(m_mutex);
    return m_laterShown;
}

std::shared_ptr<void> JsonPreferencesStore::listen(WriterListener listener) {
    int id = 0;
    {
        std::lock_guard lock(m_listeners->mutex);
        id = m_listeners->next++;
        m_listeners->byId.emplace(id, std::move(listener));
    }
    // Once released, the listener is never called again, nor running.
    std::weak_ptr<Listeners> listeners = m_listeners;
    return std::shared_ptr<void>(nullptr, [listeners, id](void*) {
        if (const auto alive = listeners.lock()) {
            std::lock_guard lock(alive->mutex);
            alive->byId.erase(id);
        }
    });
}

void JsonPreferencesStore::tell(WriterEvent event) const {
    std::lock_guard lock(m_listeners->mutex);
    for (const auto& [id, listener] : m_listeners->byId) {
        listener(event);
    }
}

bool JsonPreferencesStore::flush(std::chrono::milliseconds limit) {
    std::unique_lock queue(m_queueMutex);
    return m_queueSignal.wait_for(queue, limit, [this] { return m_queue.empty() && !m_working; });
}

void JsonPreferencesStore::work() {
    for (;;) {
        std::vector<Request> batch;
        bool tryAgain = false;
        {
            std::unique_lock queue(m_queueMutex);
            const auto asked = [this] { return m_stopping || !m_queue.empty(); };
            if (m_holdingBack) {
                tryAgain = !m_queueSignal.wait_for(queue, kHeldBackRetryPause, asked);
            } else {
                m_queueSignal.wait(queue, asked);
            }
            if (!tryAgain && m_queue.empty()) {
                return;
            }
            batch.assign(std::make_move_iterator(m_queue.begin()),
                         std::make_move_iterator(m_queue.end()));
            m_queue.clear();
            m_working = true;
        }
        if (tryAgain) {
            // A reload writes what was held back, once the file reads whole.
            std::lock_guard lock(m_mutex);
            batch.push_back({Request::Kind::reload, {}, {}, 0, m_given});
        }
        runBatch(std::move(batch));
        bool drained = false;
        {
            std::lock_guard queue(m_queueMutex);
            m_working = false;
            drained = m_queue.empty();
        }
        m_queueSignal.notify_all();
        if (drained) {
            tell(WriterEvent::written);
        }
    }
}

void JsonPreferencesStore::runBatch(std::vector<Request> batch) {
    std::vector<Request> changes;
    std::uint64_t given = 0;
    const auto take = [&](std::vector<Request>& requests) {
        for (auto& each : requests) {
            given = each.given;
            if (each.kind == Request::Kind::changeLater) {
                showLater(each);
            }
            if (each.kind != Request::Kind::reload) {
                changes.push_back(std::move(each));
            }
        }
    };
    take(batch);
    bool changed = false;
    {
        std::lock_guard writing(m_writeMutex);
        // What waited for the file to read whole is written once it does.
        if (changes.empty() && m_heldBack.empty()) {
            readStored();
        } else {
            makeFolder();
            // What is asked meanwhile joins this write: shown now, written with it.
            const auto fileLock = lockPatiently([&] {
                auto more = takeQueued();
                take(more);
            });
            if (!fileLock) {
                return; // ending
            }
            writeChanges(changes, Writer::worker);
        }
        changed = publishStored(given, Compare::yes);
    }
    deliverNotices();
    if (changed) {
        tell(WriterEvent::valuesChanged);
    }
}

std::vector<JsonPreferencesStore::Request> JsonPreferencesStore::takeQueued() {
    std::lock_guard queue(m_queueMutex);
    std::vector<Request> taken(std::make_move_iterator(m_queue.begin()),
                               std::make_move_iterator(m_queue.end()));
    m_queue.clear();
    return taken;
}

// The change shows in the values given before it is written: the file may be locked a while.
void JsonPreferencesStore::showLater(const Request& request) {
    auto value = request.change(this->value(request.key));
    std::lock_guard lock(m_mutex);
    apply(m_values, request.key, std::move(value));
    m_laterShown = request.ticket;
}

std::unique_ptr<FileLock>
JsonPreferencesStore::lockPatiently(const std::function<void()>& meanwhile) {
    constexpr std::chrono::milliseconds kRetryPause{50};
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    for (;;) {
        auto lock = std::make_unique<FileLock>(m_path, FileLock::Wait::never);
        if (lock->held() || !lock->opened()) {
            return lock;
        }
        if (!told && std::chrono::steady_clock::now() - start >= m_lockPatience) {
            tell(WriterEvent::waitingForLock);
            told = true;
        }
        {
            std::unique_lock queue(m_queueMutex);
            if (m_queueSignal.wait_for(queue, kRetryPause, [this] { return m_stopping; })) {
                return nullptr;
            }
        }
        meanwhile();
    }
}

std::optional<std::filesystem::path> JsonPreferencesStore::file() const {
    return m_path;
}

std::optional<nlohmann::json> JsonPreferencesStore::value(std::string_view key) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_values.find(key);
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return *it;
}

void JsonPreferencesStore::setValue(std::string_view key, nlohmann::json value) {
    // The change may run again on the worker: it keeps its own copy.
    modify(key, [value = std::move(value)](std::optional<nlohmann::json>) { return value; });
}

void JsonPreferencesStore::remove(std::string_view key) {
    modify(key, [](std::optional<nlohmann::json>) { return std::nullopt; });
}

bool JsonPreferencesStore::lastWriteSucceeded() const {
    return m_lastWriteSucceeded;
}

void JsonPreferencesStore::setNoticeHandler(NoticeHandler handler) {
    {
        std::lock_guard lock(m_mutex);
        m_notice = handler ? std::move(handler) : NoticeHandler(writeToStandardError);
    }
    deliverNotices();
}

} // namespace quarry
