#pragma once

#include "app/platform/scan_operations.h"

#include <deque>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace quarry::testing {

// Port probes and banner reads that wait until the test answers them, in any order.
class ScriptedProbes {
public:
    struct Call {
        std::string ip;
        std::vector<int> ports;
        std::stop_token stop;
    };

    ScanOperations::Probe probe();
    ScanOperations::Banner banner();

    // Calls not yet answered, in the order they were made.
    std::vector<Call> pendingProbes() const;
    std::vector<Call> pendingBanners() const;
    // Answers the pending call for `ip` (from another thread, as the engine would).
    void answerProbe(const std::string& ip, std::vector<int> open);
    void answerBanner(const std::string& ip, std::optional<std::string> text);

private:
    struct PendingProbe {
        Call call;
        ScanOperations::ProbeDone done;
    };
    struct PendingBanner {
        Call call;
        ScanOperations::BannerDone done;
    };
    std::deque<PendingProbe> m_probes;
    std::deque<PendingBanner> m_banners;
};

} // namespace quarry::testing
