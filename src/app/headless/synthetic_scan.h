#pragma once

#include "core/model/host.h"
#include "core/model/mac_address.h"
#include "core/report/scan_snapshot.h"

#include <chrono>
#include <string_view>
#include <vector>

namespace quarry {

class AppModel;

// A fixed demonstration network: fourteen hosts of 192.168.1.0/24 as a scan would have found
// them (twelve alive), three labels, a saved scan of them and a baseline that differs by one
// new, one modified and one missing device. The offscreen pictures show it and the self-test
// checks the classifier, the exports, the saved-scan format and the window model against it,
// so the records, their order and their values are fixed. Nothing here touches the network or
// a file; every call builds its values afresh.
namespace SyntheticScan {

inline constexpr std::string_view range = "192.168.1.0/24";
// When the demo scan was "saved", and its baseline 100,000 seconds earlier.
inline constexpr std::chrono::sys_seconds scanDate{std::chrono::seconds(1'792'000'000)};
inline constexpr std::chrono::sys_seconds baselineDate{std::chrono::seconds(1'791'900'000)};

// The fourteen hosts in their fixed order, each with a new id.
std::vector<Host> hosts();
// Three labels keyed by MAC text, in the current language.
LabelTable labels();
// Version 1 with the demo range, every host (dead ones included) and the labels.
ScanSnapshot snapshot(std::chrono::sys_seconds createdAt);
// Without 192.168.1.61 and the dead hosts, with 192.168.1.88 added and 192.168.1.50 showing
// fewer open ports.
ScanSnapshot baseline();

// Shows the demo scan in the model's controller as a reopened saved scan (its labels merged
// into the user's without replacing any), optionally compared with the baseline, and selects
// 192.168.1.12. Starts no scan, timer or probe.
void load(AppModel& model, bool withComparison);

} // namespace SyntheticScan
} // namespace quarry
