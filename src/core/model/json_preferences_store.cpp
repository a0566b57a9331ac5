#include "core/model/json_preferences_store.h"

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

// What reading the file gave: its bytes, or why there are none.
struct FileBytes {
    enum class Outcome { read, missing, tooLarge, notAFile, failed };
    Outcome outcome = Outcome::failed;
    std::string bytes;
    int error = 0;
    PreferencesNotice::Occupant occupant = PreferencesNotice::Occupant::folder; // notAFile
};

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

private:
    int m_fd = -1;
    bool m_held = false;
};

// The temporary copies a writer of `file` left in its folder. Writers make them only while
// holding the file's lock, so whoever holds it may take every one as left by a killed writer.
std::vector<std::filesystem::path> leftoverCopiesOf(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> found;
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const std::string target = file.filename().string();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::error_code typeError;
        if (isTemporaryNameFor(it->path().filename().string(), target) &&
            it->symlink_status(typeError).type() == std::filesystem::file_type::regular) {
            found.push_back(it->path());
        }
    }
    return found;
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

JsonPreferencesStore::JsonPreferencesStore(std::filesystem::path file,
                                           std::chrono::milliseconds settlingPause)
    : m_path(std::move(file)), m_settlingPause(settlingPause), m_notice(writeToStandardError) {
    removeLeftoverCopies();
    auto contents = readSettledFile();
    m_values = std::move(contents.values);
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
    auto parsed = bounded_json::parse(file.bytes, maxFileSize);
    if (!parsed || !parsed->is_object()) {
        contents.state = file.bytes.empty() ? FileState::missing : FileState::notAnObject;
        contents.mayBeBeingWritten = true;
        return contents;
    }
    contents.state = FileState::read;
    contents.values = std::move(*parsed);
    return contents;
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
// writing its temporary copy this very moment. The lock is not waited for, so that a writer
// stopped while holding it does not hold up this start; the next start removes them.
void JsonPreferencesStore::removeLeftoverCopies() const {
    if (leftoverCopiesOf(m_path).empty()) {
        return;
    }
    const FileLock lock(m_path, FileLock::Wait::never);
    if (!lock.held()) {
        return;
    }
    for (const auto& copy : leftoverCopiesOf(m_path)) {
        std::error_code ignored;
        std::filesystem::remove(copy, ignored);
    }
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
    {
        std::lock_guard lock(m_mutex);
        std::error_code ec;
        if (!m_path.parent_path().empty()) {
            std::filesystem::create_directories(m_path.parent_path(), ec);
        }
        FileLock fileLock(m_path);
        FileContents current = readSettledFile();
        using Kind = PreferencesNotice::Kind;
        switch (current.state) {
        case FileState::tooLarge:
        case FileState::notAFile:
        case FileState::unreadable: {
            // Never replace what could not be read: this process goes on with its own copy.
            auto value = change(valueIn(m_values, key));
            m_unsaved[std::string(key)] = value;
            apply(m_values, key, std::move(value));
            m_lastWriteSucceeded = false;
            raise(*readFailure(current.state), current.error, {}, current.occupant);
            break;
        }
        case FileState::missing:
        case FileState::read:
        case FileState::notAnObject: {
            // What this process holds and could not write counts as stored.
            auto value = change(valueIn(withUnsaved(current.values), key));
            if (!changes(current.values, key, value)) {
                m_lastWriteSucceeded = true;
                m_unsaved.erase(std::string(key));
                m_values = withUnsaved(std::move(current.values));
                break;
            }
            // Written, the file is what this process reads from now on; not written, the
            // change joins those this process keeps in memory.
            nlohmann::json changed = std::move(current.values);
            apply(changed, key, value);
            const std::string text = serialise(changed);
            int error = 0;
            std::optional<std::filesystem::path> copy;
            if (text.size() > maxFileSize) {
                // The file stays as it was: every other setting must still read back.
                m_lastWriteSucceeded = false;
                raise(Kind::tooLargeToSave);
            } else if (current.state == FileState::notAnObject && !(copy = keepAside(error))) {
                m_lastWriteSucceeded = false;
                raise(Kind::notSetAside, error);
            } else {
                // The file may hold what the user keeps to themselves (labels, favourites).
                error = writeFileAtomically(m_path.string(), text, FileAccess::ownerOnly);
                m_lastWriteSucceeded = error == 0;
                if (!m_lastWriteSucceeded) {
                    raise(Kind::notSaved, error);
                    if (copy) {
                        // The damaged file is still in place: the next write copies it again.
                        std::error_code ignored;
                        std::filesystem::remove(*copy, ignored);
                    }
                } else if (copy) {
                    raise(Kind::setAside, 0, std::move(*copy));
                }
            }
            if (m_lastWriteSucceeded) {
                m_unsaved.erase(std::string(key));
                m_values = withUnsaved(std::move(changed));
            } else {
                m_unsaved[std::string(key)] = std::move(value);
                m_values = withUnsaved(std::move(current.values));
            }
            break;
        }
        }
    }
    // Outside the lock: a handler may call back into this very store.
    deliverNotices();
}

// Called with m_mutex held.
nlohmann::json JsonPreferencesStore::withUnsaved(nlohmann::json values) const {
    for (const auto& [key, value] : m_unsaved) {
        apply(values, key, value);
    }
    return values;
}

// Called with m_mutex held.
void JsonPreferencesStore::raise(PreferencesNotice::Kind kind, int error,
                                 std::filesystem::path copy, PreferencesNotice::Occupant occupant) {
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
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        auto contents = readSettledFile();
        auto values = withUnsaved(std::move(contents.values));
        changed = serialise(values) != serialise(m_values);
        m_values = std::move(values);
        if (const auto failure = readFailure(contents.state)) {
            raise(*failure, contents.error, {}, contents.occupant);
        }
    }
    deliverNotices();
    return changed;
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
    modify(key, [&value](std::optional<nlohmann::json>) { return std::move(value); });
}

void JsonPreferencesStore::remove(std::string_view key) {
    modify(key, [](std::optional<nlohmann::json>) { return std::nullopt; });
}

bool JsonPreferencesStore::lastWriteSucceeded() const {
    std::lock_guard lock(m_mutex);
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
