#include "app/platform/host_operations.h"

#include "app/platform/engine_executor.h"
#include "core/discovery/network_scanner.h"
#include "core/probes/network_interface.h"
#include "core/probes/wake_on_lan.h"

#include <utility>

namespace quarry {

namespace {

asio::awaitable<void> refreshAndReport(std::string ip, ScanProfile profile,
                                       HostOperations::RefreshDone done) {
    done(co_await NetworkScanner::refresh(std::move(ip), profile));
}

asio::awaitable<void> wakeAndReport(std::vector<std::string> macs, HostOperations::WakeDone done) {
    const auto counts = co_await WakeOnLAN::wakeAll(std::move(macs));
    done(HostOperations::WakeCounts{counts.sent, counts.failed});
}

} // namespace

HostOperations::Refresh HostOperations::engineRefresh() {
    return [](std::string ip, ScanProfile profile, std::stop_token stop, RefreshDone done) {
        EngineExecutor::Task task = [ip = std::move(ip), profile,
                                     done = std::move(done)]() mutable {
            return refreshAndReport(std::move(ip), profile, std::move(done));
        };
        EngineExecutor::shared().spawn(std::move(task), std::move(stop));
    };
}

HostOperations::DefaultSubnet HostOperations::engineDefaultSubnet() {
    return [] { return NetworkInterface::defaultSubnet(); };
}

HostOperations::WakeAll HostOperations::engineWakeAll() {
    return [](std::vector<std::string> macs, WakeDone done) {
        EngineExecutor::Task task = [macs = std::move(macs), done = std::move(done)]() mutable {
            return wakeAndReport(std::move(macs), std::move(done));
        };
        // Sends are not stopped once begun: each ends within its own time-out.
        EngineExecutor::shared().spawn(std::move(task), {});
    };
}

} // namespace quarry
