#pragma once

#include <string>

namespace quarry {

class ScanController;

// The status bar's counts, joined with " · ": devices (shown/alive while a search or scope
// filter hides some), addresses of a finished or running scan, the elapsed or last time, and
// the selection; absent parts leave no separator. In the current language.
std::string statusSummary(const ScanController& scan);

// "rescan in 29.0 s" / "rescan dans 29,0 s"; an overdue rescan reads 0.0 s.
std::string rescanCountdownText(double remainingSeconds);

} // namespace quarry
