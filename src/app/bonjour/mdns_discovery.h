#pragma once

#include "app/bonjour/bonjour_backend.h"
#include "app/bonjour/bonjour_inventory.h"
#include "app/bonjour/service_record.h"
#include "app/bonjour/txt_record.h"
#include "app/platform/timer_factory.h"
#include "core/model/host.h"
#include "core/probes/network_interface.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarry {

// The Bonjour browser: listens to the service announcements of the local link for as long as
// the application runs, resolves every instance of the browsed types, and keeps two observed
// tables: the resolved services by IPv4 address, and the models announced by device-information
// records by device-name key. Lives on the main thread; the backend's events reach it only
// through queued calls, each tagged with the generation of the start that made its source, so
// work posted before a stop or restart does nothing.
class MDNSDiscovery : public QObject {
    Q_OBJECT

public:
    using ServicesByIP = std::map<std::string, std::set<ServiceRecord>>;

    // An interface as the network fingerprint names it.
    using InterfaceAddress = NetworkInterfaceInfo;

    using BackendFactory = std::function<std::unique_ptr<BonjourBackend>()>;
    using InterfaceList = std::function<std::vector<InterfaceAddress>()>;

    static constexpr int kResolveTimeoutMs = 3000;

    // Defaults: our multicast DNS querier, this machine's scannable interfaces and Qt's timers.
    explicit MDNSDiscovery(BackendFactory backend = {}, InterfaceList interfaces = {},
                           std::shared_ptr<TimerFactory> timers = {}, QObject* parent = nullptr);
    ~MDNSDiscovery() override;

    void start(); // does nothing while browsing
    void stop();  // ends browsing and empties every table; safe when idle
    bool isBrowsing() const { return m_backend != nullptr; }

    const ServicesByIP& servicesByIP() const { return m_servicesByIP; }
    const std::map<std::string, std::string>& deviceInfoModels() const {
        return m_deviceInfoModels;
    }

    // Services of one address, by display type and then name.
    std::vector<ServiceRecord> services(const std::string& ip) const;
    // Instance names in identity order, without duplicates, empty names or device information.
    static std::vector<std::string> names(const std::vector<ServiceRecord>& records);
    // What Bonjour says about a scanned host: its services, names and model.
    DeviceInfo info(const Host& host) const;
    DeviceInfo info(const std::string& ip, const std::optional<std::string>& hostname,
                    const std::optional<std::string>& netbiosName) const;
    // Per display name, the number of addresses offering it, in the order of the names as shown
    // in the current language (or the given one).
    std::vector<ServiceCatalogEntry> serviceCatalog() const;
    std::vector<ServiceCatalogEntry> serviceCatalog(bool english) const;

    // Tries again, at once, the services pointing at this address whose last resolution failed
    // (its host has just been found alive: a port closed then may be open now).
    void retryResolutions(const std::string& ip);

    // The name rules (bonjour_names.h), as members of the browser.
    static std::string displayService(std::string_view text);
    static std::string cleanName(std::string_view rawName, std::string_view type);
    static std::optional<std::string> modelHint(const TxtRecord* txt);

signals:
    void servicesByIPChanged();
    // The addresses whose services changed, sent with servicesByIPChanged when any did.
    void servicesChangedAt(const std::set<std::string>& addresses);
    void deviceInfoModelsChanged();
    // isBrowsing() changed: browsing started or stopped.
    void browsingChanged();

private:
    struct Connection {
        std::uint64_t serial = 0; // identity of this resolution
        BonjourBackend::ResolveId id = 0;
    };

    // The latest announcement of a service key.
    struct Announced {
        BrowseResult result;
        std::string type;
        std::string displayType;
        std::string name;
        std::optional<std::string> model;
    };

    void handle(const std::vector<BrowseResult>& results, const std::string& type,
                const std::string& displayType, std::uint64_t run);
    void resolve(const std::string& key, const Announced& announced, std::uint64_t run);
    void resolved(std::uint64_t run, const std::string& key, BonjourInventory::Token token,
                  std::uint64_t serial, const ServiceRecord& pending,
                  const std::optional<ResolvedEndpoint>& endpoint);
    void timedOut(std::uint64_t run, const std::string& key, std::uint64_t serial);
    void pathChanged(const std::string& status);
    void rebuild();
    std::optional<std::string> deviceInfoModel(const std::optional<std::string>& hostname,
                                               const std::optional<std::string>& netbiosName,
                                               const std::vector<std::string>& names) const;

    ServicesByIP m_servicesByIP;
    std::map<std::string, std::string> m_deviceInfoModels;
    std::unique_ptr<BonjourBackend> m_backend; // browsing exactly while present
    std::map<std::string, Connection> m_connections;
    std::map<std::string, Announced> m_announced;
    // Keys whose last resolution failed, retried when a scan finds their address alive.
    std::set<std::string> m_unreached;
    BonjourInventory m_inventory;
    std::optional<std::string> m_networkFingerprint;
    std::uint64_t m_generation = 0;
    std::uint64_t m_nextSerial = 0;
    BackendFactory m_makeBackend;
    InterfaceList m_interfaces;
    std::shared_ptr<TimerFactory> m_timers;
    // The time-out of each resolution started, by its serial, until it fires.
    std::map<std::uint64_t, std::unique_ptr<TimerHandle>> m_resolveTimeouts;
};

} // namespace quarry
