// The window's scan controller over the real engine (its default operations) against the lab:
// what a run lists, a deep run's ports and banners, a stop in mid-run, the refresh of single
// hosts, Wake-on-LAN and the Bonjour findings of the application model.
#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/updater/kettle_updater.h"
#include "core/model/memory_preferences_store.h"
#include "core/report/scan_snapshot.h"
#include "lab/lab_env.h"

#include <QCoreApplication>
#include <QTest>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarry {
namespace {

using Kind = RunProgress::State::Kind;

// A whole standard run of the /24 takes some seconds; the bounds only catch a hang.
constexpr int kRunBound = 180'000;

bool waitFor(const std::function<bool()>& condition, int ms = 30'000) {
    return QTest::qWaitFor(condition, ms);
}

// Runs the controller over `range` with `profile` until the run has ended.
::testing::AssertionResult runToEnd(ScanController& controller, const std::string& range,
                                    ScanProfile profile = ScanProfile::standard) {
    controller.settings().setRangeInput(range);
    controller.settings().setProfile(profile);
    controller.start();
    if (!controller.progress().state().isScanning()) {
        return ::testing::AssertionFailure()
               << "no run started: " << controller.progress().lastError().value_or("(no error)");
    }
    if (!waitFor([&] { return !controller.progress().state().isScanning(); }, kRunBound)) {
        return ::testing::AssertionFailure() << range << ": the run never ended";
    }
    if (controller.progress().state().kind != Kind::done) {
        return ::testing::AssertionFailure() << range << ": the run ended without done";
    }
    // The controller lets go of the ended run's thread in a call it has posted to itself.
    QCoreApplication::sendPostedEvents();
    return ::testing::AssertionSuccess();
}

std::string macOf(std::string_view peer) {
    std::string mac = lab::capture("ip netns exec " + lab::peerNamespace(peer) +
                                   " cat /sys/class/net/eth0/address");
    while (!mac.empty() && (mac.back() == '\n' || mac.back() == ' ')) {
        mac.pop_back();
    }
    return mac;
}

// --- The same lab through the command line -------------------------------------------------

// What names a device, as both the command line's JSON and the controller's list give it.
struct Identity {
    std::optional<std::string> role, hostname, netbiosName, workgroup, vendor, mac;
    friend bool operator==(const Identity&, const Identity&) = default;
};

void PrintTo(const Identity& id, std::ostream* out) {
    const auto show = [](const std::optional<std::string>& v) { return v.value_or("-"); };
    *out << "{role " << show(id.role) << ", hostname " << show(id.hostname) << ", netbios "
         << show(id.netbiosName) << "/" << show(id.workgroup) << ", vendor " << show(id.vendor)
         << ", mac " << show(id.mac) << "}";
}

Identity identityOf(const Host& host) {
    return {host.role ? std::optional<std::string>(rawValue(*host.role)) : std::nullopt,
            host.hostname,
            host.netbiosName,
            host.workgroup,
            host.vendor,
            host.mac};
}

std::optional<std::string> jsonText(const nlohmann::json& row, const char* key) {
    if (!row.contains(key) || row[key].is_null()) {
        return std::nullopt;
    }
    return row[key].get<std::string>();
}

// The alive devices of a standard scan of `range` by `quarrymap --scan`, by address.
std::map<std::string, Identity> commandLineScan(const std::string& range) {
    const std::string out = lab::capture(
        "env -u KETTLE_LANG XDG_CONFIG_HOME=/nonexistent-quarrymap-test '" QUARRYMAP_BINARY
        "' --scan " +
        range + " --profile standard --format json --lang en 2>/dev/null");
    std::map<std::string, Identity> devices;
    if (out.empty()) {
        ADD_FAILURE() << "the command line's scan failed";
        return devices;
    }
    for (const auto& row : nlohmann::json::parse(out)) {
        devices[row.at("ip").get<std::string>()] = {
            jsonText(row, "role"),      jsonText(row, "hostname"), jsonText(row, "netbiosName"),
            jsonText(row, "workgroup"), jsonText(row, "vendor"),   jsonText(row, "mac")};
    }
    return devices;
}

// The late peer answers 1.5 s after each ping, close to the sweep's wait: one run may count it
// and the next not, so it stays out of the comparison.
void forgetTimingPeers(std::map<std::string, Identity>& devices) {
    devices.erase(std::string(lab::kLate));
}

TEST(ScanControllerLab, AStandardRunListsWhatTheCommandLineListsForTheSameLab) {
    QUARRY_REQUIRE_LAB();
    const std::string range = "10.77.1.0/24";
    ScanController controller;
    ASSERT_TRUE(runToEnd(controller, range));
    std::map<std::string, Identity> listed;
    for (const Host& host : controller.hosts().all()) {
        if (host.status == Host::Status::alive) {
            listed[host.ip] = identityOf(host);
        }
    }
    std::map<std::string, Identity> expected = commandLineScan(range);
    forgetTimingPeers(listed);
    forgetTimingPeers(expected);

    // The comparison is only worth something if the lab's telling devices are in it.
    for (const auto ip : {lab::kRouter, lab::kScanner, lab::kHost1, lab::kQuiet}) {
        EXPECT_TRUE(expected.contains(std::string(ip))) << ip;
    }
    ASSERT_TRUE(expected.contains("10.77.1.21"));
    EXPECT_EQ(expected.at("10.77.1.21").netbiosName, "LABPC-21");
    ASSERT_TRUE(expected.contains("10.77.1.60"));
    EXPECT_NE(expected.at("10.77.1.60").vendor.value_or("").find("Intel"), std::string::npos);

    EXPECT_EQ(listed, expected);
}

// --- Deep run ------------------------------------------------------------------------------

TEST(ScanControllerLab, ADeepRunFillsPortsAndBannersOfThePeersThatServeThem) {
    QUARRY_REQUIRE_LAB();
    struct Expected {
        std::string ip;
        std::vector<int> ports;
        std::optional<std::string> titleStart; // nothing: no title at all
    };
    const std::vector<Expected> cases{
        {"10.77.1.22", {22, 80, 443}, "Lab HTTPS Console"},
        {"10.77.1.23", {22}, "SSH-2.0-OpenSSH_"},
        {"10.77.1.26", {22, 80, 443, 445}, std::nullopt}, // accepts and says nothing
        {"10.77.1.50", {80, 9100}, "Quarry Lab Printer"},
        {"10.77.1.51", {22}, "SSH-2.0-OpenSSH_9.2p1 QuarryLab"},
    };
    ScanController controller;
    bool sawPortPass = false;
    QObject::connect(&controller.progress().portScanStatus(), &PortScanStatus::inProgressChanged,
                     [&] { sawPortPass |= controller.progress().portScanStatus().inProgress(); });
    ASSERT_TRUE(runToEnd(controller, "10.77.1.22-10.77.1.23,10.77.1.26,10.77.1.50-10.77.1.51",
                         ScanProfile::deep));
    EXPECT_TRUE(sawPortPass);
    EXPECT_FALSE(controller.progress().portScanStatus().inProgress());
    for (const auto& expected : cases) {
        const auto host = controller.hosts().byAddress(expected.ip);
        ASSERT_TRUE(host) << expected.ip;
        EXPECT_EQ(host->status, Host::Status::alive) << expected.ip;
        EXPECT_EQ(host->openPorts, expected.ports) << expected.ip;
        if (expected.titleStart) {
            EXPECT_TRUE(host->serviceTitle && host->serviceTitle->starts_with(*expected.titleStart))
                << expected.ip << ": " << host->serviceTitle.value_or("(none)");
        } else {
            EXPECT_EQ(host->serviceTitle, std::nullopt) << expected.ip;
        }
    }
}

// --- Stop ----------------------------------------------------------------------------------

std::set<std::string> entriesOf(const char* directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A block the router drops without a word (the lab's routed-sweep block), added for one test
// unless the lab already has it: every TCP probe there waits for its whole time-out, and no
// neighbour look-up happens anywhere.
class SilentRoutedBlock {
public:
    static constexpr const char* kBlock = "10.79.0.0/16";
    SilentRoutedBlock() {
        const std::string route =
            lab::capture("ip netns exec " + lab::peerNamespace("rtr") + " ip route show " + kBlock);
        if (route.find("blackhole") == std::string::npos) {
            m_added = lab::runInPeer("rtr", std::string("ip route add blackhole ") + kBlock) == 0;
            m_ready = m_added;
        } else {
            m_ready = true;
        }
    }
    ~SilentRoutedBlock() {
        if (m_added) {
            lab::runInPeer("rtr", std::string("ip route del blackhole ") + kBlock);
        }
    }
    bool ready() const { return m_ready; }

private:
    bool m_added = false;
    bool m_ready = false;
};

TEST(ScanControllerLab, AStopInMidRunLeavesNoThreadOrDescriptorOfTheRun) {
    QUARRY_REQUIRE_LAB();
    const SilentRoutedBlock silent;
    ASSERT_TRUE(silent.ready());
    ScanController controller;
    // Every shared part of the engine (pinger, resolvers, executor, vendor registry) comes to
    // life in a first whole run; only the run's own thread and sockets are counted after it.
    ASSERT_TRUE(runToEnd(controller, "10.77.1.11,10.77.1.21,10.77.2.10"));
    const std::set<std::string> threadsBefore = entriesOf("/proc/self/task");
    const std::size_t fdsBefore = entriesOf("/proc/self/fd").size();

    // 32,768 silent addresses: left alone, the run spends minutes in its TCP fallback, so only
    // the stop can end it within the bounds below.
    controller.settings().setRangeInput("10.79.0.0/17");
    controller.start();
    ASSERT_TRUE(controller.progress().state().isScanning());
    std::set<std::string> runThreads;
    std::ranges::set_difference(entriesOf("/proc/self/task"), threadsBefore,
                                std::inserter(runThreads, runThreads.end()));
    EXPECT_FALSE(runThreads.empty()) << "the run's thread was not seen";
    // Mid-run: the run holds sockets of its own.
    ASSERT_TRUE(waitFor([&] { return entriesOf("/proc/self/fd").size() > fdsBefore; }, 60'000))
        << "the run never opened a socket";
    ASSERT_TRUE(controller.progress().state().isScanning()) << "the run ended before the stop";

    int doneCount = 0;
    QObject::connect(&controller.progress(), &RunProgress::stateChanged,
                     [&] { doneCount += controller.progress().state().kind == Kind::done; });
    controller.stop();
    EXPECT_EQ(controller.progress().state().kind, Kind::stopped);
    const std::vector<Host> atStop = controller.hosts().all();

    const auto runThreadsGone = [&] {
        const auto now = entriesOf("/proc/self/task");
        return std::ranges::none_of(runThreads, [&](const auto& t) { return now.contains(t); });
    };
    EXPECT_TRUE(waitFor(runThreadsGone, 20'000)) << "the run's thread outlived the stop";
    // No thread beyond those before: a worker that gave freed pages back after the first run may
    // have ended since.
    EXPECT_TRUE(
        waitFor([&] { return std::ranges::includes(threadsBefore, entriesOf("/proc/self/task")); },
                20'000));
    EXPECT_TRUE(waitFor([&] { return entriesOf("/proc/self/fd").size() == fdsBefore; }, 20'000));
    // Whatever the run's thread posted before it ended has been handled by now.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.hosts().all(), atStop) << "an event of the stopped run reached the list";
    EXPECT_EQ(controller.progress().state().kind, Kind::stopped);
    EXPECT_EQ(doneCount, 0);
}

TEST(ScanControllerLab, AStopInMidPortScanClosesItsSocketsAndKeepsItsResultsOut) {
    QUARRY_REQUIRE_LAB();
    // Drops every TCP packet: each probe waits for its whole time-out.
    const std::string silentIP = "10.77.1.29";
    ScanSnapshot snapshot;
    snapshot.rangeInput = silentIP;
    snapshot.hosts.resize(1);
    snapshot.hosts[0].ip = silentIP;
    ScanController controller;
    controller.applySnapshot(snapshot);
    const Uuid id = controller.hosts().all().at(0).id;
    const auto passEnded = [&] {
        return !controller.progress().portScanStatus().inProgress() &&
               !controller.progress().state().isScanning();
    };
    // The engine's executor and its sockets of a first, short pass stay for the process.
    controller.runPortScan({22}, false, std::set<Uuid>{id});
    ASSERT_TRUE(waitFor(passEnded));
    QCoreApplication::sendPostedEvents();
    const std::size_t fdsBefore = entriesOf("/proc/self/fd").size();

    // Every port: left alone, the pass would take minutes.
    std::vector<int> every(65'535);
    std::iota(every.begin(), every.end(), 1);
    controller.runPortScan(std::move(every), true, std::set<Uuid>{id});
    ASSERT_TRUE(controller.progress().portScanStatus().inProgress());
    ASSERT_TRUE(waitFor([&] { return entriesOf("/proc/self/fd").size() > fdsBefore; }))
        << "the pass never opened a socket";
    controller.stop();
    EXPECT_TRUE(passEnded());
    EXPECT_EQ(controller.progress().state().kind, Kind::stopped);

    EXPECT_TRUE(waitFor([&] { return entriesOf("/proc/self/fd").size() == fdsBefore; }, 20'000))
        << "the stopped pass still holds sockets";
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(controller.hosts().all().at(0).openPorts.empty());
    EXPECT_EQ(controller.progress().state().kind, Kind::stopped);
}

// --- Refresh -------------------------------------------------------------------------------

Host record(const std::string& ip, Host::Status status) {
    Host r;
    r.ip = ip;
    r.status = status;
    return r;
}

TEST(ScanControllerLab, ARefreshRewritesItsHostInPlace) {
    QUARRY_REQUIRE_LAB();
    // A reopened scan whose records the lab contradicts.
    ScanSnapshot snapshot;
    snapshot.rangeInput = "10.77.1.11-10.77.1.21";
    auto host1 = record(std::string(lab::kHost1), Host::Status::dead);
    host1.hostname = "stale.lab.test";
    host1.openPorts = {80};
    host1.serviceTitle = "Old Page";
    auto nbns = record("10.77.1.21", Host::Status::dead);
    auto gone = record("10.77.1.19", Host::Status::alive); // no peer there
    gone.rttMs = 1.5;
    gone.ttl = 64;
    auto untouched = record(std::string(lab::kHost2), Host::Status::dead);
    snapshot.hosts = {host1, nbns, gone, untouched};

    ScanController controller;
    controller.applySnapshot(snapshot);
    const std::vector<Host> before = controller.hosts().all();
    ASSERT_EQ(before.size(), 4u);
    int appended = 0, resets = 0;
    std::set<int> updatedRows;
    QObject::connect(&controller.hosts(), &ScanHosts::hostAppended, [&](int) { ++appended; });
    QObject::connect(&controller.hosts(), &ScanHosts::hostsReset, [&] { ++resets; });
    QObject::connect(&controller.hosts(), &ScanHosts::hostUpdated,
                     [&](int row) { updatedRows.insert(row); });

    for (int row : {0, 1, 2}) {
        controller.refreshHost(before[static_cast<std::size_t>(row)].id);
        EXPECT_EQ(controller.hosts().all()[static_cast<std::size_t>(row)].status,
                  Host::Status::scanning);
    }
    ASSERT_TRUE(waitFor([&] {
        return std::ranges::none_of(controller.hosts().all(), [](const Host& h) {
            return h.status == Host::Status::scanning;
        });
    })) << "a refresh never ended";

    const auto& after = controller.hosts().all();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].id, before[i].id) << after[i].ip;
        EXPECT_EQ(after[i].ip, before[i].ip);
    }
    EXPECT_EQ(appended, 0);
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(updatedRows, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(after[3], before[3]);

    EXPECT_EQ(after[0].status, Host::Status::alive);
    EXPECT_EQ(after[0].hostname, "host1.lab.test");
    EXPECT_EQ(after[0].mac, macOf("host1"));
    EXPECT_EQ(after[0].ttl, 64);
    EXPECT_TRUE(after[0].openPorts.empty()) << "ports are left to a later port scan";
    EXPECT_EQ(after[0].serviceTitle, std::nullopt);

    EXPECT_EQ(after[1].status, Host::Status::alive);
    EXPECT_EQ(after[1].netbiosName, "LABPC-21");
    EXPECT_EQ(after[1].workgroup, "LABGROUP");
    EXPECT_EQ(after[1].mac, macOf("nbns"));

    EXPECT_EQ(after[2].status, Host::Status::dead);
    EXPECT_EQ(after[2].rttMs, std::nullopt);
    EXPECT_EQ(after[2].ttl, std::nullopt);
}

// --- Wake-on-LAN ---------------------------------------------------------------------------

std::vector<std::string> wolLines() {
    std::ifstream file(lab::stateDir() + "/wol.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(ScanControllerLab, WakeOnLANReachesTheCapturePeerWithItsScannedMAC) {
    QUARRY_REQUIRE_LAB();
    ScanController controller;
    ASSERT_TRUE(runToEnd(controller, std::string(lab::kWol)));
    const auto wol = controller.hosts().byAddress(std::string(lab::kWol));
    ASSERT_TRUE(wol && wol->mac) << "the capture peer was listed without its MAC";
    const std::string mac = macOf("wol");
    ASSERT_EQ(wol->mac, mac);

    std::optional<std::pair<int, int>> counts;
    QObject::connect(&controller, &ScanController::wakeOnLANFinished, [&](int sent, int failed) {
        counts = {sent, failed};
    });
    const std::size_t linesBefore = wolLines().size();
    controller.runWakeOnLAN({wol->id});
    ASSERT_TRUE(waitFor([&] { return counts.has_value(); })) << "no report of the sending";
    EXPECT_EQ(counts, std::make_pair(1, 0));

    std::string packet = "ffffffffffff";
    std::string bare = mac;
    std::erase(bare, ':');
    for (int i = 0; i < 16; ++i) {
        packet += bare;
    }
    ASSERT_TRUE(waitFor([&] { return wolLines().size() > linesBefore; }, 10'000))
        << "nothing arrived at the capture peer";
    EXPECT_EQ(wolLines().back(), std::string(lab::kScanner) + " " + packet);
}

// --- Bonjour -------------------------------------------------------------------------------

TEST(ScanControllerLab, BonjourServicesOfAResponderAppearOnItsHost) {
    QUARRY_REQUIRE_LAB();
    constexpr const char* kResponders = "10.77.1.40"; // ignores ping, answers ARP
    AppModel::Parts parts = AppModel::headlessParts();
    parts.environment[std::string(KettleUpdater::noCheckVariable)] = "1";
    AppModel model(std::make_shared<MemoryPreferencesStore>(), true, std::move(parts));
    ScanController& controller = model.scan();
    ASSERT_TRUE(runToEnd(controller, std::string(lab::kHost1) + "," + kResponders));
    ASSERT_TRUE(controller.hosts().byAddress(kResponders))
        << "the responders' address was not listed";
    ASSERT_EQ(controller.hosts().byAddress(kResponders)->status, Host::Status::alive);

    // Names that read the same in both languages.
    const std::vector<std::string> services{"HTTP", "IPP", "OSC", "SFTP", "SSH"};
    const auto hasAll = [&] {
        const auto host = controller.hosts().byAddress(kResponders);
        const std::vector<std::string> listed = host ? host->services : std::vector<std::string>{};
        return std::ranges::all_of(services, [&](const std::string& s) {
            return std::ranges::find(listed, s) != listed.end();
        });
    };
    EXPECT_TRUE(waitFor(hasAll)) << "services at " << kResponders << ": "
                                 << controller.hosts().byAddress(kResponders)->services.size();
    const Host responders = *controller.hosts().byAddress(kResponders);
    EXPECT_EQ(responders.model, "LabPrinter 9000");
    EXPECT_TRUE(responders.bonjourName.has_value());
    EXPECT_TRUE(std::ranges::is_sorted(responders.services));
    EXPECT_TRUE(controller.hosts().byAddress(std::string(lab::kHost1))->services.empty());
    EXPECT_EQ(controller.hosts().byAddress(std::string(lab::kHost1))->bonjourName, std::nullopt);
}

} // namespace
} // namespace quarry
