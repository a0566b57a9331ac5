#include "app/updater/app_bundle.h"

#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "app/updater/app_version.h"
#include "core/text/bounded_json.h"

namespace quarry::app_bundle {

namespace fs = std::filesystem;

namespace {

// The non-hidden entries of a folder in listing order; nothing when it cannot be listed.
std::optional<std::vector<fs::path>> visibleEntries(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator it(folder, error), end;
    if (error) {
        return std::nullopt;
    }
    std::vector<fs::path> entries;
    for (; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name.front() != '.') {
            entries.push_back(it->path());
        }
    }
    if (error) {
        return std::nullopt;
    }
    return entries;
}

bool isAppName(const fs::path& path) {
    return path.extension() == ".app";
}

// Follows which member of the top object a reading is in, so that a document refused part-way
// names the member it stopped in (none between members).
class TopLevelMember final : public bounded_json::Events {
public:
    void scalar(const nlohmann::json&) override { valueRead(); }
    void string(std::string&) override { valueRead(); }
    void key(std::string& name) override {
        if (m_depth == 1) {
            m_key = name;
        }
    }
    void open(nlohmann::json::value_t) override { ++m_depth; }
    void close() override {
        --m_depth;
        valueRead();
    }

    const std::string& key() const { return m_key; }

private:
    void valueRead() {
        if (m_depth == 1) {
            m_key.clear();
        }
    }

    int m_depth = 0;
    std::string m_key;
};

bool isVersionKey(std::string_view key) {
    return key == AppVersion::shortVersionKey || key == AppVersion::buildKey;
}

} // namespace

std::optional<fs::path> runningBundle(const fs::path& executableFolder) {
    std::error_code error;
    const fs::path bin = fs::weakly_canonical(executableFolder, error);
    if (error || bin.filename() != "bin") {
        return std::nullopt;
    }
    const fs::path bundle = bin.parent_path();
    if (!isAppName(bundle) || !fs::is_regular_file(bundle / infoFileName, error)) {
        return std::nullopt;
    }
    return bundle;
}

Result<nlohmann::json, InfoFailure> readInfoOrFailure(const fs::path& bundle) {
    std::ifstream in(bundle / infoFileName, std::ios::binary);
    if (!in) {
        return unexpected(InfoFailure::unreadable);
    }
    // One byte past the limit tells a file larger than it.
    std::string text(maxInfoBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        return unexpected(InfoFailure::unreadable);
    }
    text.resize(static_cast<std::size_t>(in.gcount()));
    const bool tooLarge = text.size() > maxInfoBytes;
    if (!tooLarge) {
        if (auto info = bounded_json::parse(text, maxInfoBytes); info && info->is_object()) {
            return std::move(*info);
        }
    }
    // Read again, as far as the limit, to learn where the reading stops: in a version's value,
    // the version is what is wrong, not the application.
    text.resize(std::min(text.size(), maxInfoBytes));
    TopLevelMember member;
    bounded_json::parse(text, maxInfoBytes, member);
    if (isVersionKey(member.key())) {
        return unexpected(InfoFailure::invalidVersion);
    }
    return unexpected(tooLarge ? InfoFailure::tooLarge : InfoFailure::notAnObject);
}

std::optional<nlohmann::json> readInfo(const fs::path& bundle) {
    auto info = readInfoOrFailure(bundle);
    if (!info) {
        return std::nullopt;
    }
    return std::move(*info);
}

std::optional<fs::path> findAppBundle(const fs::path& folder) {
    const auto top = visibleEntries(folder);
    if (!top) {
        return std::nullopt;
    }
    for (const auto& entry : *top) {
        if (isAppName(entry)) {
            return entry;
        }
    }
    for (const auto& entry : *top) {
        if (const auto inner = visibleEntries(entry)) {
            for (const auto& candidate : *inner) {
                if (isAppName(candidate)) {
                    return candidate;
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<BundleDefect> unusableReason(const fs::path& bundle) {
    using Kind = BundleDefect::Kind;
    struct stat info {};
    const std::string name = bundle.filename().string();
    if (::lstat(bundle.c_str(), &info) != 0) {
        return BundleDefect{Kind::missing, name};
    }
    if (S_ISLNK(info.st_mode)) {
        return BundleDefect{Kind::symbolicLink, name};
    }
    if (!S_ISDIR(info.st_mode)) {
        return BundleDefect{Kind::notFolder, name};
    }
    const fs::path program = bundle / executablePath;
    if (::lstat(program.c_str(), &info) != 0) {
        return BundleDefect{Kind::missing, executablePath};
    }
    if (S_ISLNK(info.st_mode)) {
        return BundleDefect{Kind::symbolicLink, executablePath};
    }
    if (!S_ISREG(info.st_mode)) {
        return BundleDefect{Kind::notFile, executablePath};
    }
    if ((info.st_mode & S_IXUSR) == 0) {
        return BundleDefect{Kind::notExecutable, executablePath};
    }
    return std::nullopt;
}

} // namespace quarry::app_bundle
