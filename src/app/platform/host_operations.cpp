#include "app/platform/host_operations.h"

#include "app/platform/engine_executor.h"
#include "core/async/blocking_pool.h"
#include "core/discovery/network_scanner.h"
#include "core/probes/dns_resolver.h"
#include "core/probes/netbios_resolver.h"
#include "core/probes/network_interface.h"
#include "core/probes/oui_lookup.h"
#include "core/probes/wake_on_lan.h"

#include <utility>

namespace quarry {

namespace {

// Blocking reads of single-host operations (the neighbour tool); never destroyed, like the
// engine's other pools.
async::BlockingPool& hostPool() {
    static auto* pool = new async::BlockingPool("quarrymap.host", 2);
    return *pool;
}

asio::awaitable<void> discoverAndReport(std::string ip, bool useTCPFallback,
                                        HostOperations::DiscoverDone done) {
    done(co_await NetworkScanner::discover(std::move(ip), useTCPFallback));
}

asio::awaitable<void> readAndReport(HostOperations::NeighboursDone done) {
    // The pool's stop token follows the caller's: a stopped refresh kills the tool.
    auto read = [](std::stop_token stop) { return ARPLookup::read(stop); };
    auto result = co_await async::runBlocking(hostPool(), std::move(read));
    done(result ? std::move(*result) : ARPLookup::Result{});
}

asio::awaitable<void> lookUpAndReport(std::string ip, HostOperations::NameDone done) {
    done(co_await DNSResolver::reverseLookup(std::move(ip), HostOperations::reverseLookupTimeout));
}

asio::awaitable<void> resolveAndReport(std::string ip, HostOperations::NetBIOSDone done) {
    const auto result = co_await NetBIOSResolver::resolve(std::move(ip));
    std::optional<HostOperations::NetBIOSIdentity> identity;
    if (result) {
        identity = HostOperations::NetBIOSIdentity{result->computerName, result->workgroup};
    }
    done(std::move(identity));
}

asio::awaitable<void> wakeAndReport(std::vector<std::string> macs, HostOperations::WakeDone done) {
    const auto counts = co_await WakeOnLAN::wakeAll(std::move(macs));
    done(HostOperations::WakeCounts{counts.sent, counts.failed});
}

} // namespace

HostOperations::Discover HostOperations::engineDiscover() {
    return [](std::string ip, bool useTCPFallback, std::stop_token stop, DiscoverDone done) {
        EngineExecutor::Task task = [ip = std::move(ip), useTCPFallback,
                                     done = std::move(done)]() mutable {
            return discoverAndReport(std::move(ip), useTCPFallback, std::move(done));
        };
        EngineExecutor::shared().spawn(std::move(task), std::move(stop));
    };
}

HostOperations::ReadNeighbours HostOperations::engineReadNeighbours() {
    return [](std::stop_token stop, NeighboursDone done) {
        EngineExecutor::Task task = [done = std::move(done)]() mutable {
            return readAndReport(std::move(done));
        };
        EngineExecutor::shared().spawn(std::move(task), std::move(stop));
    };
}

HostOperations::ReverseLookup HostOperations::engineReverseLookup() {
    return [](std::string ip, std::stop_token stop, NameDone done) {
        EngineExecutor::Task task = [ip = std::move(ip), done = std::move(done)]() mutable {
            return lookUpAndReport(std::move(ip), std::move(done));
        };
        EngineExecutor::shared().spawn(std::move(task), std::move(stop));
    };
}

HostOperations::ResolveNetBIOS HostOperations::engineResolveNetBIOS() {
    return [](std::string ip, std::stop_token stop, NetBIOSDone done) {
        EngineExecutor::Task task = [ip = std::move(ip), done = std::move(done)]() mutable {
            return resolveAndReport(std::move(ip), std::move(done));
        };
        EngineExecutor::shared().spawn(std::move(task), std::move(stop));
    };
}

HostOperations::ResolveVendor HostOperations::engineResolveVendor() {
    return [](const std::optional<std::string>& mac) {
        return OUILookup::shared().resolve(mac ? std::optional<std::string_view>(*mac)
                                               : std::nullopt);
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
