#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/probes/network_interface.h"

namespace quarry {

class AppModel;
struct SavedRange;

// Where the network menu and the sidebar read this computer's networks from. They call it at
// every redraw and never keep a copy; the default reads the kernel's interface list (no packet
// is sent).
using InterfaceSource = std::function<std::vector<NetworkInterfaceInfo>()>;
InterfaceSource systemInterfaces();

// "lock.shield" for a tunnel or point-to-point link, "wifi" for the others.
std::string_view interfaceSymbol(const NetworkInterfaceInfo& interface);

// The network menu's label for the range text: the first interface whose subnet is the text
// trimmed of spaces and tabs (not line breaks) names it; no match gives "Réseau"/"Network".
struct NetworkMenuLabel {
    std::string symbol;
    std::string title;
    friend bool operator==(const NetworkMenuLabel&, const NetworkMenuLabel&) = default;
};
NetworkMenuLabel networkMenuLabel(std::string_view rangeInput,
                                  const std::vector<NetworkInterfaceInfo>& interfaces);

// A favourite chosen in the network menu or the sidebar: its range replaces the range text and
// any imported list, as stored (untrimmed), and stops a file still being read that would
// replace them; the target error stays. Nothing while scanning.
void chooseFavourite(AppModel& model, const SavedRange& favourite);

} // namespace quarry
