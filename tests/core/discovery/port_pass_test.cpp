#include "core/discovery/port_pass.h"

#include "core/async/timeout.h"
#include "core/discovery/port_pass_probes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

namespace quarry {
namespace {

using namespace std::chrono_literals;

// Hosts standing in for the network in tests of the pass's window and cancellation. The probes
// themselves are tested in the lab.
struct FakeHosts {
    std::map<std::string, std::vector<int>> open;
    std::map<std::string, std::optional<std::string>> banners;
    // This host answers only once every other host has; it would hold a window that waited
    // for the hosts in order.
    std::optional<std::string> slow;
    std::size_t hostCount = 0;
    // Every probe waits until it is cancelled, then reports port 80 open.
    bool hold = false;

    std::atomic<int> started{0};
    std::atomic<int> inFlight{0};
    std::atomic<int> maxInFlight{0};
    std::atomic<int> answered{0};
    std::set<const std::vector<int>*> portLists; // touched on the pass's thread only
    std::map<std::string, std::vector<int>> bannerPorts;

    PortPassProbes probes() {
        PortPassProbes p;
        p.probePorts = [this](std::string ip, std::shared_ptr<const std::vector<int>> ports,
                              int) -> asio::awaitable<std::vector<int>> {
            begin();
            portLists.insert(ports.get());
            if (hold) {
                co_await async::sleepFor(1h);
                --inFlight;
                co_return std::vector<int>{80};
            }
            co_await async::sleepFor(1ms);
            if (ip == slow) {
                for (int i = 0; i < 5000 && answered < static_cast<int>(hostCount) - 1; ++i) {
                    co_await async::sleepFor(1ms);
                }
            }
            end();
            co_return open[ip];
        };
        p.readBanner =
            [this](std::string ip,
                   std::vector<int> ports) -> asio::awaitable<std::optional<std::string>> {
            begin();
            bannerPorts[ip] = ports;
            co_await async::sleepFor(1ms);
            end();
            co_return banners[ip];
        };
        return p;
    }

    void begin() {
        ++started;
        const int now = ++inFlight;
        int seen = maxInFlight;
        while (now > seen && !maxInFlight.compare_exchange_weak(seen, now)) {
        }
    }
    void end() {
        --inFlight;
        ++answered;
    }
};

std::string address(std::size_t i) {
    return "10.0.0." + std::to_string(i + 1);
}

std::vector<PortPass::Target> targets(std::size_t count) {
    std::vector<PortPass::Target> list;
    for (std::size_t i = 0; i < count; ++i) {
        list.push_back({Uuid::random(), address(i)});
    }
    return list;
}

std::vector<ScanEvent> runToEnd(ScanStream stream) {
    std::vector<ScanEvent> events;
    while (auto event = stream.next()) {
        events.push_back(std::move(*event));
    }
    return events;
}

TEST(PortPass, ProbesSixHostsAtOnceAndASlowOneHoldsNobodyBack) {
    FakeHosts hosts;
    hosts.hostCount = 20;
    hosts.slow = address(0);
    for (std::size_t i = 0; i < hosts.hostCount; ++i) {
        hosts.open[address(i)] = i % 2 ? std::vector<int>{22, 80} : std::vector<int>{};
    }
    const auto list = targets(hosts.hostCount);
    const auto ports = std::make_shared<const std::vector<int>>(std::vector<int>{22, 80, 443});
    const auto events = runToEnd(PortPass(hosts.probes()).probe(list, ports));

    ASSERT_EQ(events.size(), hosts.hostCount + 1);
    EXPECT_TRUE(std::holds_alternative<DoneEvent>(events.back()));
    std::set<std::string> reported;
    for (std::size_t e = 0; e + 1 < events.size(); ++e) {
        const auto& found = std::get<OpenPortsEvent>(events[e]);
        const auto target =
            std::find_if(list.begin(), list.end(), [&](const auto& t) { return t.id == found.id; });
        ASSERT_NE(target, list.end());
        EXPECT_EQ(found.ip, target->ip);
        EXPECT_EQ(found.openPorts, hosts.open[found.ip]) << found.ip;
        reported.insert(found.ip);
    }
    EXPECT_EQ(reported.size(), hosts.hostCount);
    EXPECT_EQ(std::get<OpenPortsEvent>(events[hosts.hostCount - 1]).ip, address(0))
        << "the slow host reports last";
    EXPECT_EQ(hosts.maxInFlight, static_cast<int>(PortPass::width));
    EXPECT_EQ(hosts.portLists, std::set<const std::vector<int>*>{ports.get()})
        << "one list of ports for every host";
}

TEST(PortPass, ABannerReadUsesItsHostsPortsAndReportsAnAbsentTextToo) {
    FakeHosts hosts;
    hosts.banners = {{address(0), "nas login"}, {address(1), std::nullopt}};
    const std::vector<PortPass::BannerTarget> list = {{Uuid::random(), address(0), {22, 443}},
                                                      {Uuid::random(), address(1), {8080}}};
    const auto events = runToEnd(PortPass(hosts.probes()).readBanners(list));

    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<DoneEvent>(events.back()));
    for (std::size_t e = 0; e < 2; ++e) {
        const auto& read = std::get<BannerEvent>(events[e]);
        const auto& target = read.ip == address(0) ? list[0] : list[1];
        EXPECT_EQ(read.id, target.id);
        EXPECT_EQ(read.text, hosts.banners[read.ip]) << read.ip;
        EXPECT_EQ(hosts.bannerPorts[read.ip], target.ports) << read.ip;
    }
}

TEST(PortPass, ACancelledPassStartsNothingMoreAndSaysNothingOfTheHostsItInterrupted) {
    FakeHosts hosts;
    hosts.hold = true;
    ScanStream stream =
        PortPass(hosts.probes())
            .probe(targets(20), std::make_shared<const std::vector<int>>(std::vector<int>{80}));
    for (int i = 0; i < 5000 && hosts.started < static_cast<int>(PortPass::width); ++i) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(hosts.started, static_cast<int>(PortPass::width));
    stream.cancel();
    const auto events = runToEnd(std::move(stream));
    ASSERT_EQ(events.size(), 1u) << "a stopped probe's ports are only part of what is open";
    EXPECT_TRUE(std::holds_alternative<DoneEvent>(events[0]));
    EXPECT_EQ(hosts.started, static_cast<int>(PortPass::width));
    EXPECT_EQ(hosts.inFlight, 0);
}

TEST(PortPass, BannerPortsAreTheWebAndSSHPortsInTheirOrder) {
    struct Case {
        std::vector<int> open;
        std::vector<int> kept;
    };
    const std::vector<Case> cases = {
        {{22, 443, 3389}, {22, 443}},
        {{8080, 8443, 9100}, {8080, 8443}},
        {{443, 80, 22}, {443, 80, 22}},
        {{3389, 445}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PortPass::bannerPortsOf(c.open), c.kept);
    }
}

} // namespace
} // namespace quarry
