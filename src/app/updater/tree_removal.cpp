#include "app/updater/tree_removal.h"

#include <sys/stat.h>

namespace quarry::tree_removal {

namespace fs = std::filesystem;

namespace {

// Depth is bounded by the longest path the system accepts, so the recursion stays shallow.
void openUp(const fs::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return;
    }
    if ((info.st_mode & S_IRWXU) != S_IRWXU) {
        ::chmod(folder.c_str(), (info.st_mode & 07777) | S_IRWXU);
    }
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        if (it->symlink_status(statusError).type() == fs::file_type::directory) {
            openUp(it->path());
        }
    }
}

} // namespace

std::optional<std::string> removeTree(const fs::path& path) {
    openUp(path);
    std::error_code error;
    fs::remove_all(path, error);
    if (error) {
        return path.string() + ": " + error.message();
    }
    return std::nullopt;
}

} // namespace quarry::tree_removal
