#include "app/updater/app_bundle.h"

#include <sys/stat.h>

#include <vector>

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

std::optional<nlohmann::json> readInfo(const fs::path& bundle) {
    auto info = bounded_json::parseFile(bundle / infoFileName, maxInfoBytes);
    if (!info || !info->is_object()) {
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

std::optional<std::string> unusableReason(const fs::path& bundle) {
    struct stat info {};
    const std::string name = bundle.filename().string();
    if (::lstat(bundle.c_str(), &info) != 0) {
        return name + " is missing";
    }
    if (S_ISLNK(info.st_mode)) {
        return name + " is a symbolic link";
    }
    if (!S_ISDIR(info.st_mode)) {
        return name + " is not a folder";
    }
    const fs::path program = bundle / executablePath;
    if (::lstat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::string(executablePath) + " is missing";
    }
    if ((info.st_mode & S_IXUSR) == 0) {
        return std::string(executablePath) + " is not executable";
    }
    return std::nullopt;
}

} // namespace quarry::app_bundle
