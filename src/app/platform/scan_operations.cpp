#include "app/platform/scan_operations.h"

#include "app/platform/engine_executor.h"
#include "core/discovery/network_scanner.h"
#include "core/probes/banner_probe.h"
#include "core/probes/port_scanner.h"

#include <utility>

namespace quarry {

namespace {

asio::awaitable<void> probeAndReport(std::string ip, ScanOperations::Ports ports,
                                     ScanOperations::ProbeDone done) {
    auto open = co_await PortScanner::probeShared(std::move(ip), std::move(ports),
                                                  ScanOperations::probeTimeoutMs);
    done(std::move(open));
}

asio::awaitable<void> fetchAndReport(std::string ip, std::vector<int> ports,
                                     ScanOperations::BannerDone done) {
    auto text = co_await BannerProbe::fetch(std::move(ip), std::move(ports));
    done(std::move(text));
}

} // namespace

ScanOperations::Scan ScanOperations::engineScan() {
    return [](std::vector<std::string> addresses, ScanProfile profile) {
        return NetworkScanner(profile).scan(std::move(addresses));
    };
}

ScanOperations::Probe ScanOperations::engineProbe() {
    return [](std::string ip, Ports ports, std::stop_token stop, ProbeDone done) {
        EngineExecutor::Task task = [ip = std::move(ip), ports = std::move(ports),
                                     done = std::move(done)]() mutable {
            return probeAndReport(std::move(ip), std::move(ports), std::move(done));
        };
        EngineExecutor::shared().spawn(std::move(task), std::move(stop));
    };
}

ScanOperations::Banner ScanOperations::engineBanner() {
    return [](std::string ip, std::vector<int> ports, std::stop_token stop, BannerDone done) {
        EngineExecutor::Task task = [ip = std::move(ip), ports = std::move(ports),
                                     done = std::move(done)]() mutable {
            return fetchAndReport(std::move(ip), std::move(ports), std::move(done));
        };
        EngineExecutor::shared().spawn(std::move(task), std::move(stop));
    };
}

} // namespace quarry
