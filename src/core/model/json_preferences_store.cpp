#include "core/model/json_preferences_store.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/model/localization.h"
#include "core/text/bounded_json.h"

namespace quarry {

namespace {

// A preferences file far larger than any real one is not read into memory.
constexpr std::size_t kMaxFileSize = 16 * 1024 * 1024;

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The whole file, or nothing when it cannot be read (errno tells why).
std::optional<std::string> readAll(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string bytes;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uintmax_t>(info.st_size) > kMaxFileSize) {
        ::close(fd);
        errno = EFBIG;
        return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return std::nullopt;
        }
        if (n == 0) {
            break; // shrank while being read
        }
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    ::close(fd);
    return bytes;
}

// Holds flock(LOCK_EX) on "<file>.lock" for its lifetime. The lock is on a file of its own
// because the preferences file is replaced by rename: a lock on it would stay with the old
// inode. Without a lock file (a read-only folder) nothing can be written anyway.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& file) {
        const std::string lockPath = file.string() + ".lock";
        m_fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            while (::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FileLock() {
        if (m_fd >= 0) {
            ::close(m_fd); // releases the lock
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int m_fd = -1;
};

void writeToStandardError(const std::string& message) {
    const std::string line = "Quarrymap: " + message + "\n";
    (void)writeAll(STDERR_FILENO, line);
}

} // namespace

JsonPreferencesStore::JsonPreferencesStore(std::filesystem::path file)
    : m_path(std::move(file)), m_notice(writeToStandardError) {
    FileState state = FileState::missing;
    m_values = readFile(state);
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

nlohmann::json JsonPreferencesStore::readFile(FileState& state) const {
    auto bytes = readAll(m_path);
    if (!bytes) {
        state = errno == ENOENT ? FileState::missing : FileState::unreadable;
        return nlohmann::json::object();
    }
    auto parsed = bounded_json::parse(*bytes, kMaxFileSize);
    if (!parsed || !parsed->is_object()) {
        state = bytes->empty() ? FileState::missing : FileState::notAnObject;
        return nlohmann::json::object();
    }
    state = FileState::read;
    return std::move(*parsed);
}

// Keeps a file we could not understand rather than overwrite it silently.
bool JsonPreferencesStore::keepAside() const {
    std::error_code ec;
    std::filesystem::copy_file(m_path, m_path.string() + ".unreadable",
                               std::filesystem::copy_options::overwrite_existing, ec);
    return !ec;
}

bool JsonPreferencesStore::writeFile(const nlohmann::json& contents) const {
    const auto folder = m_path.parent_path();
    std::string temp = m_path.string() + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return false;
    }
    ::fchmod(fd, 0600);
    // Text that is not UTF-8 is written with U+FFFD rather than failing the whole file.
    const std::string text =
        contents.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), m_path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

template <typename Change> void JsonPreferencesStore::update(Change&& change) {
    bool announce = false;
    {
        std::lock_guard lock(m_mutex);
        std::error_code ec;
        if (!m_path.parent_path().empty()) {
            std::filesystem::create_directories(m_path.parent_path(), ec);
        }
        FileLock fileLock(m_path);
        FileState state = FileState::missing;
        nlohmann::json current = readFile(state);
        const bool mayReplace =
            state != FileState::unreadable && (state != FileState::notAnObject || keepAside());
        if (!mayReplace) {
            // Never replace what could not be read: this process goes on with its own copy.
            change(m_values);
            m_lastWriteSucceeded = false;
            announce = !m_announced;
            m_announced = true;
        } else {
            change(current);
            m_lastWriteSucceeded = writeFile(current);
            // Even when the file could not be written, this process sees its own change.
            m_values = std::move(current);
        }
    }
    // Outside the lock: the message's language may be read from this very store.
    if (announce) {
        announceMemoryOnly();
    }
}

void JsonPreferencesStore::announceMemoryOnly() {
    NoticeHandler notice;
    {
        std::lock_guard lock(m_mutex);
        notice = m_notice;
    }
    if (notice) {
        const std::string path = m_path.string();
        notice(L("Impossible de lire les préférences (" + path +
                     ") : les changements restent en mémoire et ne seront pas enregistrés.",
                 "Could not read the preferences (" + path +
                     "): changes are kept in memory and will not be saved."));
    }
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
    update([&](nlohmann::json& values) { values[std::string(key)] = std::move(value); });
}

void JsonPreferencesStore::remove(std::string_view key) {
    update([&](nlohmann::json& values) { values.erase(std::string(key)); });
}

bool JsonPreferencesStore::lastWriteSucceeded() const {
    std::lock_guard lock(m_mutex);
    return m_lastWriteSucceeded;
}

void JsonPreferencesStore::setNoticeHandler(NoticeHandler handler) {
    std::lock_guard lock(m_mutex);
    m_notice = std::move(handler);
}

} // namespace quarry
