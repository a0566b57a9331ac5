#pragma once

#include "app/platform/scan_operations.h"
#include "scripted_scan.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarry::testing {

// The two stages of a port pass as streams whose results the test hands over one by one, in
// any order, and which end when the test says so (or when their consumer stops them).
class ScriptedPortPass {
public:
    struct ProbeCall {
        std::vector<PortPass::Target> targets;
        std::vector<int> ports;
    };
    struct BannerCall {
        std::vector<PortPass::BannerTarget> targets;
    };

    ScriptedPortPass();

    ScanOperations::ProbePorts probePorts();
    ScanOperations::ReadBanners readBanners();

    std::vector<ProbeCall> probeCalls() const;
    std::vector<BannerCall> bannerCalls() const;
    // The addresses of the latest call's targets, in its order.
    std::vector<std::string> probedAddresses() const;
    std::vector<std::string> bannerAddresses() const;

    // Into the latest stage of each kind: the result for its target at `ip`.
    void answerProbe(const std::string& ip, std::vector<int> open);
    void answerBanner(const std::string& ip, std::optional<std::string> text);
    void endProbes();
    void endBanners();
    // Whether every stage stream started so far has ended (finished, or stopped by its
    // consumer).
    bool allStagesEnded() const;

private:
    struct Calls {
        std::vector<ProbeCall> probes;
        std::vector<BannerCall> banners;
    };
    std::shared_ptr<Calls> m_calls;
    ScriptedScan m_probeRuns;
    ScriptedScan m_bannerRuns;
};

} // namespace quarry::testing
