#pragma once

#include <string>
#include <string_view>

namespace quarry {

// The absolute path of a system tool (iproute2's `ip`), looked up in the system folders only,
// never through PATH: /usr/sbin, /sbin, /usr/bin, /bin. The first candidate when none exists, so
// that the run fails with the system's own "not found".
std::string systemTool(std::string_view name);

} // namespace quarry
