#pragma once

#include "app/model/device/host_actions.h"

#include <string_view>

namespace quarry {

// The symbol of a way to connect to a host, wherever one is offered (the inspector's buttons,
// the device list's right-click menu).
std::string_view connectionSymbol(HostActions::Connection connection);

} // namespace quarry
