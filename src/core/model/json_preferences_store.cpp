#include "core/model/json_preferences_store.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace quarry {

namespace {

// A preferences file far larger than any real one is not read into memory.
constexpr std::uintmax_t kMaxFileSize = 16 * 1024 * 1024;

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

} // namespace

JsonPreferencesStore::JsonPreferencesStore(std::filesystem::path file) : m_path(std::move(file)) {
    m_values = readFile(nullptr);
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

nlohmann::json JsonPreferencesStore::readFile(bool* unreadable) const {
    if (unreadable != nullptr) {
        *unreadable = false;
    }
    std::error_code ec;
    if (!std::filesystem::exists(m_path, ec)) {
        return nlohmann::json::object();
    }
    const auto size = std::filesystem::file_size(m_path, ec);
    std::ifstream in(m_path, std::ios::binary);
    if (ec || size > kMaxFileSize || !in) {
        if (unreadable != nullptr) {
            *unreadable = true;
        }
        return nlohmann::json::object();
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    auto parsed = nlohmann::json::parse(buffer.str(), nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) {
        if (unreadable != nullptr) {
            *unreadable = size > 0;
        }
        return nlohmann::json::object();
    }
    return parsed;
}

bool JsonPreferencesStore::writeFile(const nlohmann::json& contents, bool keepOldFile) {
    std::error_code ec;
    const auto folder = m_path.parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            return false;
        }
    }
    // Keep a file we could not understand rather than overwrite it silently.
    if (keepOldFile) {
        std::filesystem::copy_file(m_path, m_path.string() + ".unreadable",
                                   std::filesystem::copy_options::overwrite_existing, ec);
    }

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
    std::lock_guard lock(m_mutex);
    bool unreadable = false;
    nlohmann::json current = readFile(&unreadable);
    change(current);
    m_lastWriteSucceeded = writeFile(current, unreadable);
    // Even when the file could not be written, this process sees its own change.
    m_values = std::move(current);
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

} // namespace quarry
