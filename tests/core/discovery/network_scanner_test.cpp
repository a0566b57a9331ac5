#include "core/discovery/network_scanner.h"

#include "core/async/stop_bridge.h"
#include "core/async/timeout.h"
#include "core/model/ipv4.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <set>

namespace quarry::test {

// Stage functions standing in for the network in tests of the run's order, arithmetic and
// cancellation. The network itself is tested in the lab.
struct FakeNetwork {
    std::vector<std::string> localCidrs{"10.0.0.0/24"};
    std::vector<std::string> own;
    std::optional<std::string> gateway;
    bool pinger = true;
    std::set<std::string> answersPing;
    int rejected = 0; // sends refused, taken from the end of the list
    DiscoveryProbes::Neighbours neighbours;
    std::set<std::string> openTcp;            // accept a connection on port 80
    std::chrono::milliseconds probeDelay{0};  // of every TCP probe and reverse look-up
    std::map<std::string, std::string> names; // reverse DNS
    std::map<std::string, DiscoveryProbes::NetBIOSNames> netbios;
    bool sweepUntilCancelled = false;             // the sweep only ends when cancelled
    std::function<void(int started)> onPortProbe; // called as each TCP probe starts
    std::function<void(int started)> onLookup;    // called as each reverse look-up starts

    // What the run did.
    std::atomic<int> portProbes{0};
    std::atomic<int> portProbesInFlight{0};
    std::atomic<int> maxPortProbesInFlight{0};
    std::atomic<int> lookups{0};
    std::atomic<int> lookupsInFlight{0};
    std::atomic<int> maxLookupsInFlight{0};
    std::atomic<int> netbiosQueries{0};
    std::atomic<int> neighbourReads{0};
    std::atomic<int> pings{0};

    DiscoveryProbes probes();
};

// One line per event, for comparing sequences: "phase discovery", "progress 3/5",
// "host 10.0.0.1 alive icmp", "host 10.0.0.1 alive role=gateway", "warning arpEmpty",
// "sweep 5/2/0/3", "done".
std::string describe(const ScanEvent& event);
std::vector<std::string> describeAll(const std::vector<ScanEvent>& events);

namespace {

void raiseMax(std::atomic<int>& max, int value) {
    int seen = max.load();
    while (value > seen && !max.compare_exchange_weak(seen, value)) {
    }
}

std::string warningName(const ScanWarning& warning) {
    switch (warning.kind()) {
    case ScanWarning::Kind::arpFailed:
        return "arpFailed(" + warning.message() + ")";
    case ScanWarning::Kind::arpEmpty:
        return "arpEmpty";
    case ScanWarning::Kind::bannerFetchFailures:
        return "bannerFetchFailures";
    case ScanWarning::Kind::localNetworkDenied:
        return "localNetworkDenied";
    case ScanWarning::Kind::icmpUnavailable:
        return "icmpUnavailable";
    }
    return "?";
}

} // namespace

DiscoveryProbes FakeNetwork::probes() {
    DiscoveryProbes p;
    p.localRanges = [this] {
        std::vector<ScanRange> ranges;
        for (const auto& cidr : localCidrs) {
            ranges.push_back(*ScanRange::cidr(cidr));
        }
        return ranges;
    };
    p.ownAddresses = [this] { return own; };
    p.defaultGateway = [this] { return gateway; };
    p.hostName = [] { return std::string("workstation"); };
    p.machineModel = [] { return std::optional<std::string>("Lab PC"); };
    p.pingerAvailable = [this] { return pinger; };
    p.sweep = [this](const std::vector<std::uint32_t>& addresses,
                     DiscoveryProbes::ReplyCallback onReply,
                     DiscoveryProbes::ProgressCallback onProgress)
        -> asio::awaitable<DiscoveryProbes::SweepCounts> {
        DiscoveryProbes::SweepCounts counts;
        const int n = static_cast<int>(addresses.size());
        for (int i = 0; i < n; ++i) {
            if (i >= n - rejected) {
                ++counts.rejected;
            } else {
                ++counts.sent;
                if (answersPing.contains(IPv4::string(addresses[i]))) {
                    ++counts.replies;
                    onReply({addresses[i], 1.5, 64});
                }
            }
            if ((i + 1) % 16 == 0) {
                onProgress(i + 1);
            }
        }
        if (n > 0) {
            onProgress(n);
        }
        if (sweepUntilCancelled) {
            co_await async::sleepFor(std::chrono::hours(1));
        }
        co_return counts;
    };
    p.ping = [this](std::uint32_t address,
                    DiscoveryProbes::Duration) -> asio::awaitable<std::optional<EchoReply>> {
        ++pings;
        if (answersPing.contains(IPv4::string(address))) {
            co_return EchoReply{address, 2.0, 64};
        }
        co_return std::nullopt;
    };
    p.readNeighbours = [this](std::stop_token) {
        ++neighbourReads;
        return neighbours;
    };
    p.probePorts = [this](std::string ip, std::vector<int>,
                          int) -> asio::awaitable<std::vector<int>> {
        const int started = ++portProbes;
        raiseMax(maxPortProbesInFlight, ++portProbesInFlight);
        if (onPortProbe) {
            onPortProbe(started);
        }
        co_await async::sleepFor(probeDelay);
        --portProbesInFlight;
        co_return openTcp.contains(ip) ? std::vector<int>{80} : std::vector<int>{};
    };
    p.reverseName =
        [this](std::string ip,
               DiscoveryProbes::Duration) -> asio::awaitable<std::optional<std::string>> {
        const int started = ++lookups;
        raiseMax(maxLookupsInFlight, ++lookupsInFlight);
        if (onLookup) {
            onLookup(started);
        }
        co_await async::sleepFor(probeDelay);
        --lookupsInFlight;
        auto name = names.find(ip);
        co_return name == names.end() ? std::nullopt : std::optional(name->second);
    };
    p.netbiosNames =
        [this](std::string ip) -> asio::awaitable<std::optional<DiscoveryProbes::NetBIOSNames>> {
        ++netbiosQueries;
        auto names = netbios.find(ip);
        co_return names == netbios.end() ? std::nullopt : std::optional(names->second);
    };
    p.resolveVendor = [](const std::optional<std::string>& mac) {
        if (!mac) {
            return VendorResolution{std::nullopt, VendorStatus::macUnavailable};
        }
        return VendorResolution{"Acme", VendorStatus::matched};
    };
    return p;
}

std::string describe(const ScanEvent& event) {
    struct Describer {
        std::string operator()(const PhaseEvent& e) const {
            return e.phase == ScanPhase::discovery ? "phase discovery" : "phase enrichment";
        }
        std::string operator()(const ProgressEvent& e) const {
            return "progress " + std::to_string(e.scanned) + "/" + std::to_string(e.total);
        }
        std::string operator()(const HostEvent& e) const {
            const Host& h = e.host;
            std::string text = "host " + h.ip + " " + std::string(rawValue(h.status));
            if (h.discoveredBy) {
                text += " " + std::string(rawValue(*h.discoveredBy));
            }
            if (h.role) {
                text += " role=" + std::string(rawValue(*h.role));
            }
            return text;
        }
        std::string operator()(const UnansweredEvent& e) const {
            std::string text = "unanswered";
            for (const std::uint32_t address : e.addresses) {
                text += " " + IPv4::string(address);
            }
            return text;
        }
        std::string operator()(const WarningEvent& e) const {
            return "warning " + warningName(e.warning);
        }
        std::string operator()(const SweepEvent& e) const {
            return "sweep " + std::to_string(e.sent) + "/" + std::to_string(e.replies) + "/" +
                   std::to_string(e.rejected) + "/" + std::to_string(e.arpNeighbours);
        }
        std::string operator()(const OpenPortsEvent& e) const { return "ports " + e.ip; }
        std::string operator()(const BannerEvent& e) const { return "banner " + e.ip; }
        std::string operator()(const DoneEvent&) const { return "done"; }
    };
    return std::visit(Describer{}, event);
}

std::vector<std::string> describeAll(const std::vector<ScanEvent>& events) {
    std::vector<std::string> lines;
    std::transform(events.begin(), events.end(), std::back_inserter(lines), describe);
    return lines;
}

namespace {

// Runs a scan to its end and returns every event.
std::vector<ScanEvent> runToEnd(ScanStream stream) {
    std::vector<ScanEvent> events;
    while (auto event = stream.next()) {
        events.push_back(std::move(*event));
    }
    return events;
}

std::vector<std::string> scanLines(FakeNetwork& net, std::vector<std::string> addresses,
                                   ScanProfile profile = ScanProfile::standard) {
    return describeAll(runToEnd(NetworkScanner(profile, net.probes()).scan(std::move(addresses))));
}

const Host* enrichmentOf(const std::vector<ScanEvent>& events, const std::string& ip) {
    bool enriching = false;
    for (const auto& event : events) {
        if (auto* phase = std::get_if<PhaseEvent>(&event)) {
            enriching = phase->phase == ScanPhase::enrichment;
        }
        auto* host = std::get_if<HostEvent>(&event);
        if (enriching && host && host->host.ip == ip) {
            return &host->host;
        }
    }
    return nullptr;
}

std::vector<std::string> addressesFrom(const std::string& prefix, int first, int count) {
    std::vector<std::string> addresses;
    for (int i = first; i < first + count; ++i) {
        addresses.push_back(prefix + std::to_string(i));
    }
    return addresses;
}

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAre;

TEST(NetworkScannerRun, EmptyListStillReadsTheTablesAndEndsWithDone) {
    FakeNetwork net;
    net.pinger = false;
    net.neighbours.error = "unreadable";
    net.neighbours.macByAddress = {{"10.0.0.3", "00:11:22:33:44:55"}};
    EXPECT_THAT(scanLines(net, {}),
                ElementsAre("phase discovery", "progress 0/0", "warning icmpUnavailable",
                            "warning arpFailed(unreadable)", "sweep 0/0/0/1", "progress 0/0",
                            "phase enrichment", "done"));
    EXPECT_EQ(net.neighbourReads, 1);
}

TEST(NetworkScannerRun, StagesReportInOrderAndEnrichEveryFoundAddressOnce) {
    FakeNetwork net;
    net.answersPing = {"10.0.0.1", "10.0.0.2"};
    net.gateway = "10.0.0.1";
    net.own = {"10.0.0.10"};
    // 10.0.1.7 is listed but lies outside every local subnet: only the TCP fallback finds it.
    net.neighbours.macByAddress = {{"10.0.0.5", "a0:b1:c2:d3:e4:f5"},
                                   {"10.0.1.7", "00:00:00:00:00:07"}};
    net.openTcp = {"10.0.1.7"};
    net.names = {{"10.0.0.2", "printer.lab"}};
    net.netbios = {{"10.0.0.5", {"NAS", "WORKGROUP"}}};

    const auto events = runToEnd(NetworkScanner(ScanProfile::standard, net.probes())
                                     .scan({"10.0.0.1", "10.0.0.2", "10.0.0.5", "10.0.0.10",
                                            "10.0.0.9", "not an address", "10.0.0.9", "10.0.1.7"}));
    const auto lines = describeAll(events);
    ASSERT_EQ(lines.size(), 15u + 5u + 1u);
    EXPECT_THAT(std::vector(lines.begin(), lines.begin() + 15),
                ElementsAre("phase discovery", "progress 0/8", "host 10.0.0.1 alive icmp",
                            "host 10.0.0.2 alive icmp", "progress 7/8", "host 10.0.0.5 alive arp",
                            "host 10.0.0.10 alive arp", "host 10.0.0.10 alive role=thisMac",
                            "host 10.0.0.1 alive role=gateway", "sweep 7/2/0/2", "progress 7/8",
                            "host 10.0.1.7 alive tcp", "unanswered 10.0.0.9 10.0.0.9",
                            "progress 8/8", "phase enrichment"));
    // Enrichment records come in completion order.
    EXPECT_THAT(std::vector(lines.begin() + 15, lines.end() - 1),
                UnorderedElementsAre("host 10.0.0.1 alive icmp", "host 10.0.0.2 alive icmp",
                                     "host 10.0.0.5 alive arp", "host 10.0.0.10 alive arp",
                                     "host 10.0.1.7 alive tcp"));
    EXPECT_EQ(lines.back(), "done");

    const Host* nas = enrichmentOf(events, "10.0.0.5");
    ASSERT_NE(nas, nullptr);
    EXPECT_EQ(nas->mac, "a0:b1:c2:d3:e4:f5");
    EXPECT_EQ(nas->vendor, "Acme");
    EXPECT_EQ(nas->vendorStatus, VendorStatus::matched);
    EXPECT_EQ(nas->netbiosName, "NAS");
    EXPECT_EQ(nas->workgroup, "WORKGROUP");
    const Host* printer = enrichmentOf(events, "10.0.0.2");
    ASSERT_NE(printer, nullptr);
    EXPECT_EQ(printer->hostname, "printer.lab");
    EXPECT_EQ(printer->ttl, 64);
    EXPECT_EQ(printer->vendorStatus, VendorStatus::macUnavailable);
    const Host* routed = enrichmentOf(events, "10.0.1.7");
    ASSERT_NE(routed, nullptr);
    EXPECT_EQ(routed->discoveredBy, Host::Discovery::tcp);
    EXPECT_TRUE(routed->rttMs.has_value());
    EXPECT_FALSE(routed->ttl.has_value());
}

TEST(NetworkScannerRun, ThisMachineRecordCarriesNameAndModel) {
    FakeNetwork net;
    net.own = {"10.0.0.10"};
    const auto events =
        runToEnd(NetworkScanner(ScanProfile::quick, net.probes()).scan({"10.0.0.10"}));
    auto self = std::find_if(events.begin(), events.end(), [](const ScanEvent& e) {
        auto* host = std::get_if<HostEvent>(&e);
        return host && host->host.role == Host::Role::thisMac;
    });
    ASSERT_NE(self, events.end());
    const Host& host = std::get<HostEvent>(*self).host;
    EXPECT_EQ(host.hostname, "workstation");
    EXPECT_EQ(host.model, "Lab PC");
    EXPECT_FALSE(host.discoveredBy.has_value());
}

TEST(NetworkScannerRun, VendorStatusFollowsTheNeighbourRead) {
    FakeNetwork net;
    net.answersPing = {"10.0.0.1", "10.0.0.2"};
    net.neighbours.macByAddress = {{"10.0.0.1", "a0:b1:c2:d3:e4:f5"}};
    net.neighbours.error = "conflict";
    const auto events =
        runToEnd(NetworkScanner(ScanProfile::quick, net.probes()).scan({"10.0.0.1", "10.0.0.2"}));
    // Listed despite the error: the registry decides; not listed after an error: the query failed.
    EXPECT_EQ(enrichmentOf(events, "10.0.0.1")->vendorStatus, VendorStatus::matched);
    EXPECT_EQ(enrichmentOf(events, "10.0.0.2")->vendorStatus, VendorStatus::queryFailed);
    EXPECT_EQ(net.netbiosQueries, 0) << "the quick profile asks no NetBIOS names";
}

struct WarningCase {
    const char* name;
    bool pinger;
    int rejected;
    std::set<std::string> answersPing;
    bool neighbourError;
    std::vector<std::string> addresses;
    std::vector<std::string> warnings;
};

TEST(NetworkScannerRun, WarningsExplainIncompleteResults) {
    const std::vector<WarningCase> cases{
        {"every send refused",
         true,
         2,
         {},
         false,
         {"10.0.0.1", "10.0.0.2"},
         {"warning localNetworkDenied"}},
        {"some refused, one reply",
         true,
         1,
         {"10.0.0.1"},
         false,
         {"10.0.0.1", "10.0.0.2"},
         {"warning arpEmpty"}},
        {"refused outside the local subnets", true, 1, {}, false, {"10.9.0.1"}, {}},
        {"no pinger never means denied",
         false,
         0,
         {},
         false,
         {"10.0.0.1"},
         {"warning icmpUnavailable"}},
        {"empty table although hosts answered",
         true,
         0,
         {"10.0.0.1"},
         false,
         {"10.0.0.1"},
         {"warning arpEmpty"}},
        {"failed read is not an empty table",
         true,
         0,
         {"10.0.0.1"},
         true,
         {"10.0.0.1"},
         {"warning arpFailed(broken)"}},
    };
    for (const auto& c : cases) {
        FakeNetwork net;
        net.pinger = c.pinger;
        net.rejected = c.rejected;
        net.answersPing = c.answersPing;
        if (c.neighbourError) {
            net.neighbours.error = "broken";
        }
        std::vector<std::string> warnings;
        for (const auto& line : scanLines(net, c.addresses, ScanProfile::quick)) {
            if (line.starts_with("warning")) {
                warnings.push_back(line);
            }
        }
        EXPECT_EQ(warnings, c.warnings) << c.name;
    }
}

TEST(NetworkScannerRun, TcpFallbackCountsProgressInStepsOfEight) {
    FakeNetwork net;
    auto addresses = addressesFrom("10.0.1.", 1, 100); // beyond the local subnet
    for (int i = 0; i < 80; ++i) {
        net.answersPing.insert(addresses[i]);
    }
    std::vector<std::string> progress;
    for (const auto& line : scanLines(net, addresses)) {
        if (line.starts_with("progress")) {
            progress.push_back(line);
        }
    }
    // The sweep's counts are thinned by time, so how many pass depends on the machine's pace;
    // they end with the whole sweep. The fallback then counts its own probes from the hosts
    // that answered, in steps of eight.
    const auto sweepEnd = std::find(progress.begin(), progress.end(), "progress 100/100");
    ASSERT_NE(sweepEnd, progress.end());
    const std::vector<std::string> sweep(progress.begin(), sweepEnd + 1);
    const std::vector<std::string> fallback(sweepEnd + 1, progress.end());
    EXPECT_EQ(sweep.front(), "progress 0/100");
    EXPECT_TRUE(std::is_sorted(sweep.begin(), sweep.end(), [](const auto& a, const auto& b) {
        return std::stoi(a.substr(9)) < std::stoi(b.substr(9));
    })) << testing::PrintToString(sweep);
    EXPECT_THAT(fallback, ElementsAre("progress 80/100", "progress 88/100", "progress 96/100",
                                      "progress 100/100"));
    EXPECT_EQ(net.portProbes, 20);
}

TEST(NetworkScannerRun, TcpFallbackCandidates) {
    struct Case {
        const char* name;
        bool pinger;
        ScanProfile profile;
        int probes;
    };
    // Two silent addresses inside the local subnet, one beyond it.
    for (const Case& c : {Case{"pinger: only beyond the subnet", true, ScanProfile::standard, 1},
                          Case{"no pinger: every silent address", false, ScanProfile::deep, 3},
                          Case{"quick profile: none", false, ScanProfile::quick, 0}}) {
        FakeNetwork net;
        net.pinger = c.pinger;
        const auto lines = scanLines(net, {"10.0.0.1", "10.0.0.2", "10.0.5.5"}, c.profile);
        EXPECT_EQ(net.portProbes, c.probes) << c.name;
        EXPECT_THAT(lines, Contains("unanswered 10.0.0.1 10.0.0.2 10.0.5.5")) << c.name;
    }
}

// A large silent range travels as addresses in events a consumer can take a few at a time:
// every silent address once per occurrence, in the scan's order, the answering ones left out.
TEST(NetworkScannerRun, SilentAddressesComeInOrderInEventsOfAtMost1024) {
    FakeNetwork net;
    auto addresses = addressesFrom("10.0.1.", 0, 256);
    for (int third = 2; third < 10; ++third) {
        const auto more = addressesFrom("10.0." + std::to_string(third) + ".", 0, 256);
        addresses.insert(addresses.end(), more.begin(), more.end());
    }
    addresses.push_back("10.0.1.7"); // a second occurrence
    net.answersPing = {"10.0.1.5", "10.0.5.200"};
    const auto events = runToEnd(NetworkScanner(ScanProfile::quick, net.probes()).scan(addresses));
    std::vector<std::string> silent;
    std::vector<std::size_t> sizes;
    for (const auto& event : events) {
        if (const auto* unanswered = std::get_if<UnansweredEvent>(&event)) {
            sizes.push_back(unanswered->addresses.size());
            for (const std::uint32_t address : unanswered->addresses) {
                silent.push_back(IPv4::string(address));
            }
        }
    }
    std::erase_if(addresses, [&](const std::string& a) { return net.answersPing.contains(a); });
    EXPECT_EQ(silent, addresses);
    EXPECT_THAT(sizes, ElementsAre(1024, 1024, 255));
}

TEST(NetworkScannerRun, WindowsHoldFortyEightProbesAndThirtyTwoLookups) {
    FakeNetwork net;
    net.probeDelay = std::chrono::milliseconds(5);
    auto silent = addressesFrom("10.0.1.", 1, 200);
    auto answering = addressesFrom("10.0.0.", 1, 100);
    net.answersPing.insert(answering.begin(), answering.end());
    silent.insert(silent.end(), answering.begin(), answering.end());
    const auto lines = scanLines(net, silent);
    EXPECT_EQ(net.portProbes, 200);
    EXPECT_EQ(net.maxPortProbesInFlight, 48);
    EXPECT_EQ(net.lookups, 100);
    EXPECT_EQ(net.maxLookupsInFlight, 32);
    EXPECT_EQ(lines.back(), "done");
}

// Blocks the run inside a stage until the test has cancelled the stream.
struct CancelPoint {
    std::promise<void> reached;
    std::promise<void> cancelled;
    void arrive() {
        reached.set_value();
        cancelled.get_future().wait();
    }
    void cancel(ScanStream& stream) {
        reached.get_future().wait();
        stream.cancel();
        cancelled.set_value();
    }
};

TEST(NetworkScannerCancel, DuringTheSweepEndsAtTheCheckpoint) {
    FakeNetwork net;
    net.sweepUntilCancelled = true;
    auto stream =
        NetworkScanner(ScanProfile::standard, net.probes()).scan(addressesFrom("10.0.0.", 1, 4));
    ASSERT_EQ(describe(*stream.next()), "phase discovery");
    stream.cancel();
    std::vector<std::string> rest = describeAll(runToEnd(std::move(stream)));
    EXPECT_EQ(rest.back(), "done");
    EXPECT_EQ(std::count(rest.begin(), rest.end(), "done"), 1);
    EXPECT_EQ(net.neighbourReads, 0) << "no work after the checkpoint";
    EXPECT_EQ(net.portProbes, 0);
}

TEST(NetworkScannerCancel, DuringTheFallbackStartsNoFurtherProbe) {
    FakeNetwork net;
    net.probeDelay = std::chrono::milliseconds(200);
    CancelPoint point;
    net.onPortProbe = [&](int started) {
        if (started == 10) {
            point.arrive();
        }
    };
    auto stream =
        NetworkScanner(ScanProfile::standard, net.probes()).scan(addressesFrom("10.0.1.", 1, 200));
    point.cancel(stream);
    const auto lines = describeAll(runToEnd(std::move(stream)));
    EXPECT_EQ(net.portProbes, 48) << "only the first window";
    EXPECT_EQ(lines.back(), "done");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "phase enrichment"), 0);
    EXPECT_EQ(net.lookups, 0);
}

TEST(NetworkScannerCancel, DuringEnrichmentDropsTheRecordsOfRunningLookups) {
    FakeNetwork net;
    net.probeDelay = std::chrono::milliseconds(200);
    auto addresses = addressesFrom("10.0.0.", 1, 100);
    net.answersPing.insert(addresses.begin(), addresses.end());
    CancelPoint point;
    net.onLookup = [&](int started) {
        if (started == 5) {
            point.arrive();
        }
    };
    auto stream = NetworkScanner(ScanProfile::quick, net.probes()).scan(addresses);
    point.cancel(stream);
    const auto lines = describeAll(runToEnd(std::move(stream)));
    EXPECT_EQ(net.lookups, 32);
    auto enrichment = std::find(lines.begin(), lines.end(), "phase enrichment");
    ASSERT_NE(enrichment, lines.end());
    EXPECT_EQ(std::next(enrichment), lines.end() - 1) << "no record of a cancelled look-up";
    EXPECT_EQ(lines.back(), "done");
}

TEST(NetworkScannerCancel, DroppingTheStreamStopsAndJoinsTheRun) {
    FakeNetwork net;
    net.sweepUntilCancelled = true;
    {
        auto stream = NetworkScanner(ScanProfile::standard, net.probes())
                          .scan(addressesFrom("10.0.0.", 1, 4));
        ASSERT_TRUE(stream.next().has_value());
    } // joins the run's thread
    EXPECT_EQ(net.neighbourReads, 0);
}

struct DiscoverCase {
    const char* name;
    std::string ip;
    bool useTCPFallback;
    bool pinger;
    std::optional<Host::Discovery> via;
    int pings;
    int neighbourReads;
    int portProbes;
};

TEST(NetworkScannerDiscover, AsksOnlyWhatTheAddressNeeds) {
    const std::vector<DiscoverCase> cases{
        {"answers ping", "10.0.0.1", true, true, Host::Discovery::icmp, 1, 0, 0},
        {"own address needs no table", "10.0.0.10", true, true, Host::Discovery::arp, 1, 0, 0},
        {"listed neighbour", "10.0.0.5", true, true, Host::Discovery::arp, 1, 1, 0},
        {"local with a pinger never tries TCP", "10.0.0.7", true, true, std::nullopt, 1, 1, 0},
        {"local without a pinger tries TCP", "10.0.0.7", true, false, Host::Discovery::tcp, 0, 1,
         1},
        {"remote without fallback: one ping", "10.0.9.7", false, true, std::nullopt, 1, 0, 0},
        {"remote with fallback", "10.0.9.7", true, true, Host::Discovery::tcp, 1, 0, 1},
        {"not an address", "10.0.0", true, true, std::nullopt, 0, 0, 0},
    };
    for (const auto& c : cases) {
        FakeNetwork net;
        net.pinger = c.pinger;
        net.own = {"10.0.0.10"};
        net.answersPing = {"10.0.0.1"};
        net.neighbours.macByAddress = {{"10.0.0.5", "a0:b1:c2:d3:e4:f5"}};
        net.openTcp = {"10.0.0.7", "10.0.9.7"};
        const DiscoveryProbes probes = net.probes();
        auto result = async::runSync(NetworkScanner::discover(probes, c.ip, c.useTCPFallback));
        EXPECT_EQ(result ? std::optional(result->via) : std::nullopt, c.via) << c.name;
        EXPECT_EQ(net.pings, c.pings) << c.name;
        EXPECT_EQ(net.neighbourReads, c.neighbourReads) << c.name;
        EXPECT_EQ(net.portProbes, c.portProbes) << c.name;
        if (result && result->via == Host::Discovery::tcp) {
            EXPECT_FALSE(result->ttl.has_value()) << c.name;
            EXPECT_GE(result->rttMs.value_or(-1), 0.0) << c.name;
        }
    }
}

struct RefreshCase {
    const char* name;
    std::string ip;
    ScanProfile profile;
    bool tableFails;
    Host::Status status;
    std::optional<Host::Discovery> via;
    std::optional<std::string> mac;
    VendorStatus vendorStatus; // of an alive record
    std::optional<std::string> hostname;
    std::optional<std::string> netbiosName;
    int netbiosQueries;
    int portProbes;
};

TEST(NetworkScannerRefresh, ProbesTheAddressAgainThenLearnsWhatARunWould) {
    const std::vector<RefreshCase> cases{
        {"answers ping", "10.0.0.1", ScanProfile::standard, false, Host::Status::alive,
         Host::Discovery::icmp, "a0:b1:c2:d3:e4:f5", VendorStatus::matched, "nas.lan", "NAS", 1, 0},
        {"quick asks no NetBIOS name", "10.0.0.1", ScanProfile::quick, false, Host::Status::alive,
         Host::Discovery::icmp, "a0:b1:c2:d3:e4:f5", VendorStatus::matched, "nas.lan", std::nullopt,
         0, 0},
        {"the table could not be read", "10.0.0.1", ScanProfile::standard, true,
         Host::Status::alive, Host::Discovery::icmp, std::nullopt, VendorStatus::queryFailed,
         "nas.lan", "NAS", 1, 0},
        {"silent: nothing more is asked", "10.0.0.9", ScanProfile::standard, false,
         Host::Status::dead, std::nullopt, std::nullopt, VendorStatus::macUnavailable, std::nullopt,
         std::nullopt, 0, 0},
        {"remote, through the fallback", "10.0.9.7", ScanProfile::standard, false,
         Host::Status::alive, Host::Discovery::tcp, std::nullopt, VendorStatus::macUnavailable,
         std::nullopt, std::nullopt, 1, 1},
        {"remote, quick: no fallback", "10.0.9.7", ScanProfile::quick, false, Host::Status::dead,
         std::nullopt, std::nullopt, VendorStatus::macUnavailable, std::nullopt, std::nullopt, 0,
         0},
    };
    for (const auto& c : cases) {
        FakeNetwork net;
        net.answersPing = {"10.0.0.1"};
        if (c.tableFails) {
            net.neighbours.error = "the tool failed";
        } else {
            net.neighbours.macByAddress = {{"10.0.0.1", "a0:b1:c2:d3:e4:f5"}};
        }
        net.openTcp = {"10.0.9.7"};
        net.names = {{"10.0.0.1", "nas.lan"}};
        net.netbios = {{"10.0.0.1", {"NAS", "WORKGROUP"}}};
        const DiscoveryProbes probes = net.probes();
        const Host record = async::runSync(NetworkScanner::refresh(probes, c.ip, c.profile));
        EXPECT_EQ(record.ip, c.ip) << c.name;
        EXPECT_EQ(record.status, c.status) << c.name;
        EXPECT_EQ(record.discoveredBy, c.via) << c.name;
        EXPECT_EQ(record.mac, c.mac) << c.name;
        if (c.status == Host::Status::alive) {
            EXPECT_EQ(record.vendorStatus, c.vendorStatus) << c.name;
            EXPECT_GE(net.neighbourReads, 1) << c.name;
        } else {
            EXPECT_EQ(net.lookups, 0) << c.name;
        }
        EXPECT_EQ(record.hostname, c.hostname) << c.name;
        EXPECT_EQ(record.netbiosName, c.netbiosName) << c.name;
        EXPECT_EQ(net.netbiosQueries, c.netbiosQueries) << c.name;
        EXPECT_EQ(net.portProbes, c.portProbes) << c.name;
    }
}

} // namespace
} // namespace quarry::test
