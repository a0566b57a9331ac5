#include "app/bonjour/mdns_discovery.h"
#include "app/bonjour/mdns_querier.h"

#include "lab/lab_env.h"

#include <QTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <mutex>

namespace quarry::lab {
namespace {

constexpr const char* kResponders = "10.77.1.40"; // two responders, one address
constexpr const char* kGoneHost = "10.77.1.42";
constexpr const char* kVendor = "10.77.1.60"; // on the link, accepts TCP on port 445

bool waitFor(const std::function<bool()>& cond, int ms = 20000) {
    return QTest::qWaitFor(cond, ms);
}

std::optional<ServiceRecord> findRecord(const MDNSDiscovery& d, const std::string& ip,
                                        const std::string& type) {
    for (const auto& r : d.services(ip)) {
        if (r.serviceType == type) {
            return r;
        }
    }
    return std::nullopt;
}

void writeControl(const std::string& responder, const std::string& text) {
    std::ofstream(stateDir() + "/" + responder + ".ctl", std::ios::trunc) << text;
}

TEST(BonjourLab, ServicesOfSeveralTypesAppearResolved) {
    QUARRY_REQUIRE_LAB();
    MDNSDiscovery discovery;
    discovery.start();
    ASSERT_TRUE(waitFor([&] {
        return discovery.services(kResponders).size() >= 7 && !discovery.deviceInfoModels().empty();
    })) << "records at "
        << kResponders << ": " << discovery.services(kResponders).size();

    const std::vector<ServiceRecord> expected{
        {"SSH", "_ssh._tcp", "Build Server", kResponders, 2222, std::nullopt},
        {"HTTP", "_http._tcp", "Office Printer", kResponders, 8080, "LabPrinter 9000"},
        {"IPP", "_ipp._tcp", "Laser", kResponders, 631, "Laser Printer"},
        {"AirPlay audio", "_raop._tcp", "Living Room", kResponders, 7000, std::nullopt},
        {"OSC", "_osc._udp", "Mixer", kResponders, 9000, std::nullopt},
        {"SFTP", "_sftp-ssh._tcp", "Build Server", kResponders, 2222, std::nullopt},
        {"Poste de travail", "_workstation._tcp", "labmac", kResponders, 9090, std::nullopt},
    };
    for (const auto& record : expected) {
        EXPECT_EQ(findRecord(discovery, kResponders, record.serviceType), record)
            << record.serviceType;
    }
    // Nothing listens on the SMB port: the refused connection makes no record.
    EXPECT_EQ(findRecord(discovery, kResponders, "_smb._tcp"), std::nullopt);
    EXPECT_EQ(discovery.deviceInfoModels().at("salle-de-reunion"), "Macmini9,1");

    // Two responders on one address make one device.
    const DeviceInfo info = discovery.info(kResponders, "labmac.local", std::nullopt);
    EXPECT_EQ(info.services, (std::vector<std::string>{"AirPlay audio", "HTTP", "IPP", "OSC",
                                                       "Poste de travail", "SFTP", "SSH"}));
    EXPECT_EQ(info.names, (std::vector<std::string>{"Build Server", "labmac", "Laser",
                                                    "Living Room", "Office Printer", "Mixer"}));
    EXPECT_EQ(info.model, "LabPrinter 9000");
    discovery.stop();
    EXPECT_TRUE(discovery.servicesByIP().empty());
}

TEST(BonjourLab, WithdrawnServiceDisappearsAndComesBack) {
    QUARRY_REQUIRE_LAB();
    writeControl("mdns-gone", "");
    MDNSDiscovery discovery;
    discovery.start();
    ASSERT_TRUE(waitFor([&] { return findRecord(discovery, kGoneHost, "_hue._tcp").has_value(); }));
    EXPECT_EQ(findRecord(discovery, kGoneHost, "_hue._tcp")->model, "BSB002");

    // The responder sends its goodbye. An answer it queued just before can still overtake the
    // goodbye and bring the service back; then the queries that go unanswered remove it, which
    // takes up to two query intervals and ten seconds.
    writeControl("mdns-gone", "Bridge\n");
    EXPECT_TRUE(waitFor([&] { return discovery.services(kGoneHost).empty(); }, 35000));

    writeControl("mdns-gone", "");
    EXPECT_TRUE(waitFor([&] { return findRecord(discovery, kGoneHost, "_hue._tcp").has_value(); }));
    discovery.stop();
}

TEST(BonjourLab, ServiceGoneWithoutGoodbyeIsDroppedAfterUnansweredQueries) {
    QUARRY_REQUIRE_LAB();
    writeControl("mdns-gone", "");
    MDNSDiscovery discovery;
    discovery.start();
    ASSERT_TRUE(waitFor([&] { return findRecord(discovery, kGoneHost, "_hue._tcp").has_value(); }));

    writeControl("mdns-gone", "-Bridge\n"); // it stops answering and sends nothing
    EXPECT_TRUE(waitFor([&] { return discovery.services(kGoneHost).empty(); }, 35000));
    discovery.stop();
    writeControl("mdns-gone", "");
}

// Someone else holds port 5353 alone: nothing is heard, but the path is watched, and once the
// port is free the next change of the path (here a route, which changes no address) lets the
// querier bind it and browse.
TEST(BonjourLab, BrowsingStartsOnceThePortIsFreeAndThePathChanges) {
    QUARRY_REQUIRE_LAB();
    const int holder = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(holder, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(5353);
    ASSERT_EQ(::bind(holder, reinterpret_cast<const sockaddr*>(&any), sizeof any), 0);

    std::atomic<int> pathReports{0};
    std::atomic<bool> heard{false};
    MdnsQuerier querier;
    BonjourBackend::Callbacks callbacks;
    callbacks.results = [&](const std::string&, std::vector<BrowseResult> results) {
        heard = heard || !results.empty();
    };
    callbacks.pathChanged = [&](const std::string&) { ++pathReports; };
    querier.start({"_ssh._tcp"}, callbacks);
    EXPECT_TRUE(waitFor([&] { return pathReports > 0; }, 5000));
    EXPECT_FALSE(querier.listening());

    ::close(holder);
    ASSERT_EQ(std::system("ip route add blackhole 10.77.99.0/24"), 0);
    const bool listening = waitFor([&] { return querier.listening(); }, 5000);
    EXPECT_EQ(std::system("ip route del blackhole 10.77.99.0/24"), 0);
    EXPECT_TRUE(listening);
    EXPECT_TRUE(waitFor([&] { return heard.load(); }));
    querier.stop();
}

TEST(BonjourLab, NewAddressRestartsBrowsing) {
    QUARRY_REQUIRE_LAB();
    MDNSDiscovery discovery;
    discovery.start();
    ASSERT_TRUE(waitFor([&] { return !discovery.services(kResponders).empty(); }));
    bool emptied = false;
    QObject::connect(&discovery, &MDNSDiscovery::servicesByIPChanged,
                     [&] { emptied = emptied || discovery.servicesByIP().empty(); });
    ASSERT_EQ(std::system("ip addr add 10.77.1.49/24 dev eth0"), 0);
    waitFor([&] { return emptied; }, 5000);
    EXPECT_EQ(std::system("ip addr del 10.77.1.49/24 dev eth0"), 0);
    EXPECT_TRUE(emptied);
    EXPECT_TRUE(waitFor([&] { return !discovery.services(kResponders).empty(); }));
    discovery.stop();
}

TEST(BonjourLab, IgnoresOffLinkAnswersAndSurvivesGarbage) {
    QUARRY_REQUIRE_LAB();
    MDNSDiscovery discovery;
    discovery.start();
    ASSERT_TRUE(waitFor([&] { return discovery.services(kResponders).size() >= 7; }));
    const std::string inject = std::string("python3 ") + QUARRYMAP_LAB_DIR +
                               "/tools/mdns_inject.py " + std::string(kScanner);
    // From the link: random and mangled datagrams.
    ASSERT_EQ(runInPeer("host1", inject + " garbage 3000"), 0);
    // From beyond the router: a service on the routed peer's open port, which must not be heard.
    ASSERT_EQ(runInPeer("routed", inject + " announce 5"), 0);
    // The same announcement from a peer of the link with the same open port is heard: the
    // injection works, so only the source's place kept the routed one out.
    ASSERT_EQ(runInPeer("vendor", inject + " announce 5"), 0);
    EXPECT_TRUE(waitFor([&] { return findRecord(discovery, kVendor, "_http._tcp").has_value(); }));
    EXPECT_EQ(discovery.servicesByIP().count(std::string(kRouted)), 0u);
    EXPECT_EQ(discovery.services(kResponders).size(), 7u);
    discovery.stop();
}

// A device whose address record changes: the browse result follows it, so the browser can move
// the device's services.
TEST(BonjourLab, BrowseResultsFollowAChangedAddressRecord) {
    QUARRY_REQUIRE_LAB();
    std::mutex mutex;
    std::vector<ResolvedEndpoint> endpoints;
    MdnsQuerier querier;
    BonjourBackend::Callbacks callbacks;
    callbacks.results = [&](const std::string&, std::vector<BrowseResult> results) {
        for (const auto& r : results) {
            if (r.instance == "Mover") {
                std::lock_guard lock(mutex);
                endpoints = r.endpoints;
            }
        }
    };
    querier.start({"_http._tcp"}, callbacks);
    const auto pointsAt = [&](const std::string& ip) {
        return waitFor([&] {
            std::lock_guard lock(mutex);
            return endpoints == std::vector<ResolvedEndpoint>{{ip, 445}};
        });
    };
    const std::string inject = std::string("python3 ") + QUARRYMAP_LAB_DIR +
                               "/tools/mdns_inject.py " + std::string(kScanner) + " moved ";
    ASSERT_TRUE(waitFor([&] { return querier.listening(); }, 5000));
    ASSERT_EQ(runInPeer("vendor", inject + "10.77.1.71"), 0);
    EXPECT_TRUE(pointsAt("10.77.1.71"));
    // Records heard within the last second survive a cache flush: a device moves later than that.
    QTest::qWait(1500);
    ASSERT_EQ(runInPeer("vendor", inject + "10.77.1.72"), 0);
    EXPECT_TRUE(pointsAt("10.77.1.72")) << "the old address goes a second after the new one";
    querier.stop();
}

} // namespace
} // namespace quarry::lab
