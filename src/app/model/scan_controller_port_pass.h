#pragma once

#include "app/model/scan_controller.h"
#include "core/async/sliding_window.h"

#include <stop_token>
#include <unordered_set>

namespace quarry {

// One port pass: a probe stage over the targets, then, when asked, a banner stage over those
// with a web or SSH port open. At most `width` operations are in flight; each completion,
// applied on the main thread, starts the next one.
struct ScanController::PortPass {
    static constexpr std::size_t width = 6;

    struct Job {
        Uuid id;
        std::string ip;
        // Every probe of the pass shares the pass's one list; a banner read has its own few.
        Operations::Ports ports;
    };

    Generation token = 0;
    std::vector<Job> jobs; // probes, then banner reads
    std::unordered_set<Uuid> targetIds;
    bool fetchBanners = false;
    bool bannerStage = false;
    async::SlidingWindow window{0, width}; // over `jobs`, one per stage
    int completed = 0;
    int failures = 0;
    std::stop_source stop;
};

} // namespace quarry
