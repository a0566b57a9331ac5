#include "app/views/chrome/status_summary.h"

#include <vector>

#include "app/model/run/scan_controller.h"
#include "app/model/text/format.h"
#include "core/model/localization.h"
#include "core/text/count_text.h"

namespace quarry {

namespace {

std::string devicesPart(const ScanController& scan) {
    const int alive = scan.hosts().aliveCount();
    if (scan.list().isNarrowed()) {
        const auto shown = static_cast<long long>(scan.list().filteredCount());
        if (shown != alive) {
            return std::to_string(shown) + "/" + std::to_string(alive) +
                   L(" appareils", " devices");
        }
    }
    if (alive > 0 || scan.hosts().listedCount() > 0) {
        return Format::count(alive, L("appareil", "device"));
    }
    return {};
}

std::string addressesPart(const ScanController& scan) {
    const auto& state = scan.progress().state();
    const bool counts = state.kind == RunProgress::State::Kind::done ||
                        state.kind == RunProgress::State::Kind::scanning;
    if (!counts || state.total <= 0) {
        return {};
    }
    const bool one = state.total == 1;
    return std::to_string(state.total) + " " +
           (one ? L("adresse", "address") : L("adresses", "addresses"));
}

std::string timePart(const ScanController& scan) {
    if (scan.progress().state().isScanning()) {
        return Format::duration(scan.progress().elapsed());
    }
    if (const auto duration = scan.progress().lastDuration(); duration && *duration > 0) {
        return Format::duration(*duration);
    }
    return {};
}

std::string selectionPart(const ScanController& scan) {
    const auto count = scan.hosts().selection().size();
    if (count == 0) {
        return {};
    }
    return std::to_string(count) + " " +
           (count == 1 ? L("sélectionné", "selected") : L("sélectionnés", "selected"));
}

} // namespace

std::string statusSummary(const ScanController& scan) {
    std::string summary;
    for (const std::string& part :
         {devicesPart(scan), addressesPart(scan), timePart(scan), selectionPart(scan)}) {
        if (part.empty()) {
            continue;
        }
        if (!summary.empty()) {
            summary += " \u00B7 ";
        }
        summary += part;
    }
    return summary;
}

std::string rescanCountdownText(double remainingSeconds) {
    return L("rescan dans ", "rescan in ") + Format::duration(remainingSeconds);
}

} // namespace quarry
