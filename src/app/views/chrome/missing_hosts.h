#pragma once

#include <string>
#include <vector>

#include "core/report/scan_snapshot.h"

namespace quarry {

// The baseline records the comparison popover lists: by numeric address (an address that does
// not read counts as 0), equal ones in their given order, at most the first twelve.
std::vector<Host> missingHostsToShow(std::vector<Host> missing);

// What stands beside a missing record's address: its host name, else its vendor, else its MAC,
// else nothing.
std::string missingHostDescriptor(const Host& record);

} // namespace quarry
