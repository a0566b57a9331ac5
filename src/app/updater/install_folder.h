#pragma once

#include <filesystem>

#include "app/updater/bundle_swap.h"
#include "core/result.h"

// The temporary folder of one installation ("QuarrymapUpdate-…" in the temporary root), where
// the archive is downloaded and expanded. The installation keeps the folder itself locked
// (flock) for as long as it uses it: the updater, then the relaunch helper, which inherits the
// lock. A folder that no one locks was left by an installation stopped by force (killed,
// crashed, the machine turned off), and the next start or installation removes it. A folder is
// locked before it takes its name, so that no start sees it unlocked while it is being made.
namespace quarry::install_folder {

// Makes `folder` (mode 0700; it must not exist), locked from the moment it has its name: the
// lock, or the errno.
Result<bundle_swap::Lock, int> make(const std::filesystem::path& folder);

// Removes the leftovers in `root`: the folders named as installations name theirs, owned by
// this user, that no running installation locks, and folders that an installation stopped while
// making one left unnamed long ago. Links are neither followed nor removed.
void removeLeftovers(const std::filesystem::path& root);

} // namespace quarry::install_folder
