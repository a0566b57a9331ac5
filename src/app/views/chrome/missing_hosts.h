#pragma once

#include <string>
#include <vector>

#include "core/report/scan_snapshot.h"
#include "core/report/snapshot_diff.h"

namespace quarry {

// The baseline records the comparison popover lists, of those the diff finds missing: by numeric
// address (an address that does not read counts as 0), equal ones in the diff's order, at most
// the first twelve.
std::vector<Host> missingHostsToShow(const SnapshotDiff& diff);

// What stands beside a missing record's address: its host name, else its vendor, else its MAC,
// else nothing.
std::string missingHostDescriptor(const Host& record);

} // namespace quarry
