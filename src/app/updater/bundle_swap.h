#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "core/result.h"

// Putting a new bundle in the installed one's place in one step. The new copy is staged in the
// installed bundle's own folder, then the two trade places with renameat2(RENAME_EXCHANGE): at
// every moment the install path holds a whole copy, the old one or the new one, whatever stops
// the process. Installs of the same bundle are serialised by an flock on that folder, taken by
// the updater before the download and handed to the relaunch helper, which keeps it until the
// new copy has started and the old one is removed.
namespace quarry::bundle_swap {

class Lock {
public:
    // The lock on the folder holding `bundle`, without waiting: EWOULDBLOCK when another install
    // holds it, else the errno of a folder that cannot be opened.
    static Result<Lock, int> tryAcquire(const std::filesystem::path& bundle);
    // The same, waiting for another install to end.
    static Result<Lock, int> acquire(const std::filesystem::path& bundle);
    // The flock `operation` on `folder` itself, opened with `extraOpenFlags` besides a read-only,
    // close-on-exec directory open (O_NOFOLLOW to refuse a link); the errno of what failed.
    static Result<Lock, int> onFolder(const std::filesystem::path& folder, int extraOpenFlags,
                                      int operation);
    // Takes over an inherited descriptor that already holds the lock (closed on exec from now on,
    // so a program started later never keeps it).
    static Lock adopt(int descriptor);

    Lock(Lock&& other) noexcept;
    Lock& operator=(Lock&& other) noexcept;
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;
    ~Lock();

    // The descriptor to hand to the helper; it stays open above 9 so that the helper can find its
    // copy at a fixed number.
    int descriptor() const { return m_descriptor; }

private:
    explicit Lock(int descriptor) : m_descriptor(descriptor) {}
    int m_descriptor = -1;
};

// Why `bundle` cannot be replaced in place: it is no folder or a link, another user owns it, or
// its folder does not let this process create entries and exchange them. Nothing when it can.
std::optional<std::string> replaceBlocker(const std::filesystem::path& bundle);

// A new empty folder beside `bundle` to stage a copy in (".NAME.update-XXXXXX"), or the errno.
Result<std::filesystem::path, int> makeStagingFolder(const std::filesystem::path& bundle);

// Removes staged copies that an install stopped by force left beside `bundle`. Only the holder
// of the lock may call it: staging folders exist only while it is held.
void removeLeftovers(const std::filesystem::path& bundle);

// Trades the entries at two paths of one file system in one step: 0, or the errno.
int exchange(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace quarry::bundle_swap
