#include "app/headless/self_test.h"

#include "app/bonjour/mdns_discovery.h"
#include "app/headless/synthetic_scan.h"
#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/updater/app_version.h"
#include "core/async/stop_bridge.h"
#include "core/discovery/network_scanner.h"
#include "core/model/ipv4.h"
#include "core/model/localization.h"
#include "core/model/subnet_calculator.h"
#include "core/probes/icmp_pinger.h"
#include "core/probes/netbios_resolver.h"
#include "core/probes/oui_lookup.h"
#include "core/probes/port_scanner.h"
#include "core/probes/wake_on_lan.h"
#include "core/report/device_classifier.h"
#include "core/report/export_service.h"
#include "core/report/snapshot_diff.h"
#include "core/report/snapshot_io.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <sstream>

namespace quarry::SelfTest {
namespace {

using namespace std::chrono_literals;

// A failed check ends the run with its text; the checks below read as "expect or fail".
struct Stop {
    Failure failure;
};

void expect(bool condition, std::string text) {
    if (!condition) {
        throw Stop{Failure{std::move(text)}};
    }
}

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// Serves the main thread's events (the controller's drains and timers) for `duration`.
void serveEvents(std::chrono::milliseconds duration) {
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

void checkEngine(const Environment& environment) {
    expect(environment.shortVersion == "0.9.0",
           "Version attendue 0.9.0, lue " + environment.shortVersion);

    const auto parsed = ScanRange::parseAll("192.168.1.0/30, 10.0.0.5");
    expect(!parsed.firstInvalidIndex &&
               ScanRange::uniqueAddresses(parsed.ranges) ==
                   std::vector<std::string>{"10.0.0.5", "192.168.1.1", "192.168.1.2"},
           "ScanRange.parseAll");

    const OUILookup& vendors = environment.vendors();
    expect(vendors.isAvailable(), "Base des fabricants introuvable");
    expect(vendors.resolve(std::string_view("f0:18:98:00:00:01")).vendor == "Apple, Inc.",
           "OUI Apple");
    expect(vendors.resolve(std::string_view("2a:91:f0:5e:66:c3")).status ==
               VendorStatus::localAddress,
           "MAC privée");
}

void checkClassifier(const std::vector<Host>& hosts) {
    struct Expected {
        std::size_t position;
        DeviceType type;
        const char* text;
    };
    const auto typeOf = [&](std::size_t position) {
        return DeviceClassifier::assessment(hosts[position]).type;
    };
    const auto certain = [&](std::size_t position) {
        return DeviceClassifier::assessment(hosts[position]).isCertain();
    };
    for (const Expected& row : {
             // The host with the own-machine role is this computer: a Linux one.
             Expected{1, DeviceType::linux, "Classifieur : Mac Studio"},
             Expected{2, DeviceType::phone, "Classifieur : iPhone"},
             Expected{3, DeviceType::tv, "Classifieur : Apple TV"},
             Expected{4, DeviceType::printer, "Classifieur : imprimante"},
             Expected{7, DeviceType::speaker, "Classifieur : HomePod"},
             Expected{8, DeviceType::windows, "Classifieur : Windows"},
             Expected{0, DeviceType::router, "Classifieur : Freebox"},
         }) {
        expect(typeOf(row.position) == row.type, row.text);
    }
    expect(certain(0) && certain(1), "Rôles passerelle et cet ordinateur : certitude");
    for (const Expected& row : {
             Expected{10, DeviceType::networkGear, "Classifieur : Ubiquiti"},
             Expected{11, DeviceType::console, "Classifieur : Nintendo"},
             Expected{9, DeviceType::iot, "Classifieur : Shelly"},
         }) {
        expect(typeOf(row.position) == row.type, row.text);
    }

    Host vendorOnly;
    vendorOnly.ip = "10.0.0.9";
    vendorOnly.vendor = "NETGEAR";
    vendorOnly.status = Host::Status::scanning;
    expect(DeviceClassifier::assessment(vendorOnly).confidence ==
               DeviceClassification::Confidence::probable,
           "Vendeur seul : estimation probable");
}

void checkDocuments(const std::vector<Host>& hosts) {
    std::vector<Host> alive;
    std::copy_if(hosts.begin(), hosts.end(), std::back_inserter(alive),
                 [](const Host& host) { return host.status == Host::Status::alive; });
    const LabelTable labels = SyntheticScan::labels();
    const auto rows = ExportService::rows(alive, [&](const Host& host) {
        const auto found = labels.find(host.mac.value_or(""));
        return found == labels.end() ? std::nullopt : std::optional(found->second);
    });

    std::size_t lines = 0;
    std::istringstream csv(ExportService::csv(rows));
    for (std::string line; std::getline(csv, line);) {
        lines += line.empty() ? 0 : 1;
    }
    expect(lines == rows.size() + 1, "CSV : une ligne par appareil");

    const auto json = ExportService::json(rows);
    expect(bool(json), json ? "" : json.error().message);
    const auto decodedRows = ExportService::rowsFromJson(*json);
    expect(bool(decodedRows), decodedRows ? "" : decodedRows.error().message);
    expect(decodedRows->size() == rows.size(), "JSON aller-retour");

    expect(contains(ExportService::ipPortList(rows), "192.168.1.1:443"), "Liste IP:port");

    const auto bytes = SnapshotIO::encode(SyntheticScan::snapshot(SyntheticScan::scanDate));
    expect(bool(bytes), bytes ? "" : bytes.error().description);
    const auto document = SnapshotIO::decode(*bytes);
    expect(bool(document), document ? "" : document.error().description);
    expect(document->hosts.size() == hosts.size() && document->labels == SyntheticScan::labels(),
           "Snapshot aller-retour");

    const auto diff = SnapshotDiff::compute(hosts, SyntheticScan::baseline());
    expect(diff.newCount() == 1 && diff.modifiedCount() == 1 && diff.missingCount() == 1,
           "Comparaison : +1 ~1 -1, lu +" + std::to_string(diff.newCount()) + " ~" +
               std::to_string(diff.modifiedCount()) + " -" + std::to_string(diff.missingCount()));
}

void checkBuilders() {
    const auto summary = SubnetCalculator::summarize("10.1.2.3/26");
    expect(summary && summary->hostCount == 62, "Calculateur de sous-réseau");
    expect(NetBIOSResolver::buildQuery(1).size() == 50, "Requête NetBIOS");
    const auto packet = WakeOnLAN::magicPacket("f0:18:98:4c:2a:7d");
    expect(packet && packet->size() == 102, "Paquet magique");
    expect(PortScanner::parsePorts("22, 80, 8000-8002") == std::vector{22, 80, 8000, 8001, 8002},
           "Analyse de ports");
}

std::string describe(const ICMPPinger::SweepReport& report) {
    return "SweepReport(sent: " + std::to_string(report.sent) +
           ", rejected: " + std::to_string(report.rejected) +
           ", failed: " + std::to_string(report.failed) +
           ", replies: " + std::to_string(report.replies) + ")";
}

// Loopback only: 127.0.0.1 is the one address these checks send to.
void checkProbes(const Environment& environment) {
    ICMPPinger* pinger = environment.pinger();
    expect(pinger != nullptr, "Socket ICMP refusé");

    const auto ping = async::runSync(NetworkScanner::ping("127.0.0.1", 2s));
    expect(ping && ping->ttl == 64, "Ping loopback");

    const std::uint32_t loopback = 0x7F000001;
    const auto report = async::runSync(
        pinger->sweep({loopback}, 500ms, std::nullopt, [](const ICMPPinger::Reply&) {}));
    expect(report.sent == 1 && report.replies == 1 && report.rejected == 0,
           "Compte-rendu du balayage : " + describe(report));

    ScanStream stream = NetworkScanner(ScanProfile::quick).scan({"127.0.0.1"});
    bool sawAlive = false;
    bool sawDone = false;
    while (const auto event = stream.next()) {
        if (const auto* host = std::get_if<HostEvent>(&*event)) {
            sawAlive = sawAlive ||
                       (host->host.ip == "127.0.0.1" && host->host.status == Host::Status::alive);
        }
        sawDone = sawDone || std::holds_alternative<DoneEvent>(*event);
    }
    expect(sawAlive && sawDone, "Pipeline de découverte sur loopback");
}

// Every address alive at once, then the progress and the end: a run that needs no network.
ScanOperations::Scan fakeScan() {
    return [](std::vector<std::string> addresses, ScanProfile) {
        return ScanStream(
            [addresses = std::move(addresses)](std::stop_token, ScanEventQueue& queue) {
                for (const std::string& address : addresses) {
                    Host host;
                    host.ip = address;
                    host.status = Host::Status::alive;
                    queue.push(HostEvent{std::move(host)});
                }
                const int count = static_cast<int>(addresses.size());
                queue.push(ProgressEvent{count, count});
                queue.push(DoneEvent{});
                queue.finish();
            });
    };
}

void checkController() {
    ScanController::Operations operations;
    operations.scan = fakeScan();
    ScanController controller(operations);
    controller.settings().setRangeInput("10.9.9.1-10.9.9.3");
    controller.settings().setProfile(ScanProfile::quick);
    controller.start();
    const auto deadline = std::chrono::steady_clock::now() + 3s;
    while (controller.progress().state().isScanning() &&
           std::chrono::steady_clock::now() < deadline) {
        serveEvents(10ms);
    }
    expect(controller.progress().state() == RunProgress::State::done(3, 3) &&
               controller.hosts().aliveCount() == 3,
           "Cycle du contrôleur");

    controller.list().setSearchQuery("9.2");
    std::vector<std::string> found;
    for (const Host& host : controller.list().filteredHosts()) {
        found.push_back(host.ip);
    }
    expect(found == std::vector<std::string>{"10.9.9.2"}, "Recherche");
    controller.stop();
}

// Puts the language found at the start back, whatever happens after.
class LanguageRestorer {
public:
    explicit LanguageRestorer(PreferencesStore& store)
        : m_store(store), m_language(Localization::current()) {}
    ~LanguageRestorer() { Localization::set(m_language, m_store, /*persist=*/false); }
    LanguageRestorer(const LanguageRestorer&) = delete;
    LanguageRestorer& operator=(const LanguageRestorer&) = delete;

private:
    PreferencesStore& m_store;
    AppLanguage m_language;
};

void checkWindowModel(const Environment& environment) {
    AppModel model(environment.store, /*startServices=*/false, AppModel::headlessParts());
    SyntheticScan::load(model, /*withComparison=*/true);
    ScanController& scan = model.scan();
    const auto inspected = model.inspectedHost();
    expect(inspected && inspected->ip == "192.168.1.12", "Sélection de la fiche");

    const auto visible = scan.list().filteredHosts().size();
    expect(visible == 12, "Lignes visibles : 12, lu " + std::to_string(visible));

    SortChoice byLatency = scan.list().sortChoice();
    byLatency.key = SortKey::latency;
    scan.list().setSortChoice(byLatency);
    const auto sorted = scan.list().filteredHosts();
    expect(!sorted.empty() && sorted.front().ip == "192.168.1.12", "Tri par latence");
    SortChoice byAddress = scan.list().sortChoice();
    byAddress.key = SortKey::ip;
    scan.list().setSortChoice(byAddress);

    expect(scan.comparison().diff() && scan.comparison().diff()->newCount() == 1,
           "Comparaison chargée");

    const auto png =
        environment.renderWindow ? environment.renderWindow(model, 1340, 780) : std::nullopt;
    expect(png && png->size() > 20000, "Rendu de la fenêtre");

    const std::string message = model.status().statusMessage();
    expect(contains(message, "12 appareils") || contains(message, "12 devices"),
           "Message d'état : " + message);

    LanguageRestorer restorer(*environment.store);
    Localization::set(AppLanguage::en, *environment.store, /*persist=*/false);
    const std::string english = model.status().statusMessage();
    expect(L("Français", "English") == "English" && contains(english, "12 devices"),
           "Localisation EN : " + english);
    Localization::set(AppLanguage::fr, *environment.store, /*persist=*/false);
    const std::string french = model.status().statusMessage();
    expect(L("Français", "English") == "Français" && contains(french, "12 appareils"),
           "Localisation FR : " + french);
}

} // namespace

Environment Environment::standard() {
    Environment environment;
    environment.shortVersion = AppVersion::current().shortVersion;
    environment.vendors = &OUILookup::shared;
    environment.pinger = &ICMPPinger::shared;
    return environment;
}

std::optional<Failure> run(const Environment& environment) {
    try {
        checkEngine(environment);
        const auto hosts = SyntheticScan::hosts();
        checkClassifier(hosts);
        checkDocuments(hosts);
        checkBuilders();
        checkProbes(environment);
        checkController();
        checkWindowModel(environment);
    } catch (const Stop& stop) {
        return stop.failure;
    }
    return std::nullopt;
}

} // namespace quarry::SelfTest
