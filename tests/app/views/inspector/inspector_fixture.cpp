#include "inspector_fixture.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "core/model/persisted_store.h"

namespace quarry::testing {

class InstantBonjour::Backend : public BonjourBackend {
public:
    explicit Backend(InstantBonjour& owner) : m_owner(owner) {}
    void start(const std::vector<std::string>&, Callbacks callbacks) override {
        m_owner.m_callbacks = std::move(callbacks);
    }
    void stop() override { m_owner.m_callbacks = {}; }
    ResolveId resolve(const BrowseResult& instance, const std::string& type,
                      std::function<void(std::optional<ResolvedEndpoint>)> done) override {
        for (const auto& service : m_owner.m_services) {
            if (service.type == type && service.instance == instance.instance) {
                done(ResolvedEndpoint{service.ip, service.port});
                return ++m_next;
            }
        }
        done(std::nullopt);
        return ++m_next;
    }
    void cancelResolve(ResolveId) override {}

private:
    InstantBonjour& m_owner;
    ResolveId m_next = 0;
};

MDNSDiscovery::BackendFactory InstantBonjour::factory() {
    return [this] { return std::make_unique<Backend>(*this); };
}

void InstantBonjour::announce(std::vector<Service> services) {
    m_services = std::move(services);
    std::map<std::string, std::vector<BrowseResult>> byType;
    for (const auto& service : m_services) {
        byType[service.type].push_back(
            BrowseResult{service.instance, "local.", 2, std::nullopt, {}});
    }
    for (const auto& [type, results] : byType) {
        m_callbacks.results(type, results);
    }
}

InspectorTest::InspectorTest() = default;

InspectorTest::~InspectorTest() {
    // The pane goes before the model it reads.
    m_window.reset();
    resetModel();
}

void InspectorTest::settle() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

ScanController::Operations InspectorTest::makeScanOperations() {
    auto operations = AppModelTest::makeScanOperations();
    // Port scans start and never end: nothing leaves the process.
    operations.probePorts = [](auto, auto) { return silentStream(); };
    operations.readBanners = [](auto) { return silentStream(); };
    return operations;
}

void InspectorTest::adjustParts(AppModel::Parts& parts) {
    parts.mdns = std::make_unique<MDNSDiscovery>(instantBonjour.factory(), [] {
        return std::vector<MDNSDiscovery::InterfaceAddress>{{"eth0", "10.0.0.200", 24}};
    });
    parts.ping = [this](const std::string& ip, std::function<void(std::optional<double>)> done) {
        pinged.push_back(ip);
        if (!pingAnswers.empty()) {
            const auto answer = pingAnswers.front();
            pingAnswers.pop_front();
            done(answer);
        }
    };
    parts.pingPause = std::chrono::milliseconds(0);
}

InspectorView& InspectorTest::view() {
    if (!m_view) {
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        m_view = new InspectorView(model(), timers);
        layout->addWidget(m_view);
        m_elsewhere = new QLineEdit;
        m_elsewhere->setObjectName(QStringLiteral("elsewhere"));
        layout->addWidget(m_elsewhere);
        m_window->resize(300, 900);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        // The keys start outside the pane, as in the window, whose first stop is its top bar.
        m_elsewhere->setFocus(Qt::OtherFocusReason);
    }
    return *m_view;
}

void InspectorTest::focusElsewhere() {
    view();
    m_elsewhere->setFocus(Qt::MouseFocusReason);
    settle();
}

void InspectorTest::destroyView() {
    delete m_view;
    m_view = nullptr;
    settle();
}

QWidget& InspectorTest::window() {
    view();
    return *m_window;
}

void InspectorTest::addHosts(const std::vector<Host>& hosts, bool keepRunning) {
    controller().settings().setRangeInput("10.0.0.1-10.0.0.254");
    controller().start();
    settle();
    std::vector<ScanEvent> events;
    for (const auto& host : hosts) {
        events.emplace_back(HostEvent{host});
    }
    scan.push(events);
    settle();
    if (!keepRunning) {
        scan.finish();
        settle();
    }
}

void InspectorTest::select(const std::set<Uuid>& ids) {
    controller().hosts().setSelection(ids);
    settle();
}

Host InspectorTest::listed(const std::string& ip) {
    auto host = controller().hosts().byAddress(ip);
    EXPECT_TRUE(host.has_value()) << ip;
    return host.value_or(Host{});
}

std::optional<std::string> InspectorTest::labelOf(const std::string& ip) {
    return controller().labels().label(listed(ip));
}

Host InspectorTest::aliveHost(const std::string& ip) {
    Host host;
    host.ip = ip;
    host.status = Host::Status::alive;
    host.discoveredBy = Host::Discovery::icmp;
    return host;
}

Host InspectorTest::richHost(const std::string& ip) {
    Host host = aliveHost(ip);
    host.hostname = "laser-printer.office.lan";
    host.mac = "3c:2a:f4:10:22:9e";
    host.vendor = "Inkwell Devices Ltd.";
    host.vendorStatus = VendorStatus::matched;
    host.rttMs = 2.37;
    host.ttl = 64;
    host.netbiosName = "LASERPRINTER";
    host.workgroup = "OFFICE";
    host.bonjourName = "Inkwell IW-2350";
    host.model = "IW-2350";
    host.serviceTitle = "Inkwell IW-2350 series — Web Based Management";
    host.openPorts = {22, 80, 443, 515, 631, 8080, 9100};
    host.services = {"HTTP", "IPP", "SSH"};
    return host;
}

} // namespace quarry::testing
