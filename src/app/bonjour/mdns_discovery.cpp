#include "app/bonjour/mdns_discovery.h"

#include "app/bonjour/bonjour_names.h"
#include "app/bonjour/mdns_querier.h"
#include "core/model/localization.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace quarry {

namespace {

std::uint64_t newGeneration() {
    static std::uint64_t next = 1;
    return next++;
}

// Runs `fn` on the main thread, from any thread, unless `target` is gone by then.
template <typename Fn> void onMainThread(QPointer<MDNSDiscovery> target, Fn fn) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [target, fn = std::move(fn)]() mutable {
            if (target) {
                fn(target.data());
            }
        },
        Qt::QueuedConnection);
}

// Whether an announcement's records point at this address and port; an announcement whose
// records have not been heard says nothing against it.
bool pointsAt(const BrowseResult& result, const std::string& ip,
              const std::optional<std::uint16_t>& port) {
    return result.endpoints.empty() ||
           std::any_of(result.endpoints.begin(), result.endpoints.end(),
                       [&](const ResolvedEndpoint& e) { return e.ip == ip && port == e.port; });
}

std::string firstLabel(const std::string& hostname) {
    std::size_t start = 0;
    while (start <= hostname.size()) {
        const auto dot = hostname.find('.', start);
        const auto piece =
            hostname.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!piece.empty()) {
            return piece;
        }
        if (dot == std::string::npos) {
            break;
        }
        start = dot + 1;
    }
    return {};
}

} // namespace

MDNSDiscovery::MDNSDiscovery(BackendFactory backend, InterfaceList interfaces,
                             std::shared_ptr<TimerFactory> timers, QObject* parent)
    : QObject(parent), m_generation(newGeneration()), m_makeBackend(std::move(backend)),
      m_interfaces(std::move(interfaces)),
      m_timers(timers ? std::move(timers) : TimerFactory::qt()) {
    if (!m_makeBackend) {
        m_makeBackend = [] { return std::make_unique<MdnsQuerier>(); };
    }
    if (!m_interfaces) {
        m_interfaces = [] { return NetworkInterface::scannableInterfaces(); };
    }
}

MDNSDiscovery::~MDNSDiscovery() {
    // The engine thread must end before the object its callbacks point at goes away.
    if (m_backend) {
        m_backend->stop();
    }
}

void MDNSDiscovery::start() {
    if (m_backend) {
        return;
    }
    const std::uint64_t run = m_generation = newGeneration();
    m_backend = m_makeBackend();
    std::vector<std::string> types;
    for (const auto& row : bonjour::serviceTypes()) {
        types.emplace_back(row.type);
    }
    QPointer<MDNSDiscovery> self(this);
    BonjourBackend::Callbacks callbacks;
    callbacks.results = [self, run](const std::string& type, std::vector<BrowseResult> results) {
        onMainThread(self, [run, type, results = std::move(results)](MDNSDiscovery* d) {
            if (d->m_generation != run) {
                return;
            }
            for (const auto& row : bonjour::serviceTypes()) {
                if (row.type == type) {
                    d->handle(results, type, std::string(row.displayName), run);
                }
            }
        });
    };
    callbacks.pathChanged = [self, run](const std::string& status) {
        onMainThread(self, [run, status](MDNSDiscovery* d) {
            if (d->m_generation == run) {
                d->pathChanged(status);
            }
        });
    };
    m_backend->start(types, std::move(callbacks));
    emit browsingChanged();
}

void MDNSDiscovery::stop() {
    m_generation = newGeneration();
    const bool wasBrowsing = isBrowsing();
    if (m_backend) {
        m_backend->stop(); // cancels every resolution with the browsers and the path monitor
        m_backend.reset();
    }
    m_connections.clear();
    m_announced.clear();
    m_unreached.clear();
    m_inventory = {};
    std::set<std::string> gone;
    for (const auto& [ip, records] : m_servicesByIP) {
        gone.insert(ip);
    }
    m_servicesByIP.clear();
    emit servicesByIPChanged();
    if (!gone.empty()) {
        emit servicesChangedAt(gone);
    }
    m_deviceInfoModels.clear();
    emit deviceInfoModelsChanged();
    m_networkFingerprint.reset();
    if (wasBrowsing) {
        emit browsingChanged();
    }
}

void MDNSDiscovery::handle(const std::vector<BrowseResult>& results, const std::string& type,
                           const std::string& displayType, std::uint64_t run) {
    struct Current {
        BrowseResult result;
        std::string name;
        std::optional<std::string> model;
    };
    std::map<std::string, Current> current;
    for (const auto& r : results) {
        const auto key = BonjourInventory::serviceKey(type, r.domain, r.instance, r.interfaceIndex);
        const TxtRecord* txt = r.txt ? &*r.txt : nullptr;
        current[key] = {r, bonjour::instanceName(r.instance, type, txt), bonjour::modelHint(txt)};
    }

    if (type == bonjour::kDeviceInfoType) {
        std::map<std::string, std::string> models;
        for (const auto& [key, entry] : current) {
            if (entry.model) {
                models[bonjour::deviceNameKey(entry.name)] = *entry.model;
            }
        }
        m_deviceInfoModels = std::move(models);
        emit deviceInfoModelsChanged();
        return;
    }

    std::set<std::string> ids;
    for (const auto& [key, entry] : current) {
        ids.insert(key);
    }
    for (const auto& key : m_inventory.reconcile(ids, type)) {
        m_announced.erase(key);
        m_unreached.erase(key);
        const auto it = m_connections.find(key);
        if (it != m_connections.end()) {
            m_backend->cancelResolve(it->second.id);
            m_connections.erase(it);
        }
    }
    for (const auto& [key, entry] : current) {
        m_announced[key] = {entry.result, type, displayType, entry.name, entry.model};
        // A service whose records now point elsewhere leaves its old address and is resolved
        // again at the new one.
        const auto record = m_inventory.records.find(key);
        if (record != m_inventory.records.end() &&
            !pointsAt(entry.result, record->second.ip, record->second.port)) {
            m_inventory.records.erase(record);
        }
    }
    rebuild();

    for (const auto& [key, entry] : current) {
        resolve(key, m_announced.at(key), run);
    }
}

void MDNSDiscovery::resolve(const std::string& key, const Announced& announced, std::uint64_t run) {
    const auto token = m_inventory.tokens.find(key);
    if (m_connections.count(key) != 0 || m_inventory.records.count(key) != 0 ||
        token == m_inventory.tokens.end()) {
        return;
    }
    m_unreached.erase(key);
    const std::uint64_t serial = ++m_nextSerial;
    const ServiceRecord pending{announced.displayType, announced.type, announced.name, {},
                                std::nullopt,          announced.model};
    QPointer<MDNSDiscovery> self(this);
    const auto id =
        m_backend->resolve(announced.result, announced.type,
                           [self, run, key, tokenValue = token->second, serial,
                            pending](std::optional<ResolvedEndpoint> endpoint) {
                               onMainThread(self, [=](MDNSDiscovery* d) {
                                   d->resolved(run, key, tokenValue, serial, pending, endpoint);
                               });
                           });
    m_connections[key] = {serial, id};
    m_resolveTimeouts[serial] = m_timers->singleShot(std::chrono::milliseconds(kResolveTimeoutMs),
                                                     [this, run, key, serial] {
                                                         timedOut(run, key, serial);
                                                         m_resolveTimeouts.erase(serial);
                                                     });
}

void MDNSDiscovery::retryResolutions(const std::string& ip) {
    if (!m_backend) {
        return;
    }
    std::vector<std::string> keys;
    for (const auto& key : m_unreached) {
        const auto announced = m_announced.find(key);
        if (announced != m_announced.end() &&
            std::any_of(announced->second.result.endpoints.begin(),
                        announced->second.result.endpoints.end(),
                        [&ip](const ResolvedEndpoint& e) { return e.ip == ip; })) {
            keys.push_back(key);
        }
    }
    for (const auto& key : keys) {
        resolve(key, m_announced.at(key), m_generation);
    }
}

void MDNSDiscovery::resolved(std::uint64_t run, const std::string& key,
                             BonjourInventory::Token token, std::uint64_t serial,
                             const ServiceRecord& pending,
                             const std::optional<ResolvedEndpoint>& endpoint) {
    if (m_generation != run) {
        return;
    }
    const auto it = m_connections.find(key);
    const bool current = it != m_connections.end() && it->second.serial == serial;
    const auto announced = m_announced.find(key);
    // Reached where its records pointed when it started, not where they point now.
    const bool moved = endpoint && announced != m_announced.end() &&
                       !pointsAt(announced->second.result, endpoint->ip, endpoint->port);
    if (endpoint && !moved) {
        ServiceRecord record = pending;
        record.ip = endpoint->ip;
        record.port = endpoint->port;
        m_inventory.accept(record, key, token);
        rebuild();
    }
    if (current) {
        m_connections.erase(it);
        if (moved) {
            resolve(key, announced->second, run);
        } else if (!endpoint && announced != m_announced.end()) {
            m_unreached.insert(key);
        }
    }
}

void MDNSDiscovery::timedOut(std::uint64_t run, const std::string& key, std::uint64_t serial) {
    if (m_generation != run) {
        return;
    }
    const auto it = m_connections.find(key);
    if (it != m_connections.end() && it->second.serial == serial) {
        m_backend->cancelResolve(it->second.id);
        m_connections.erase(it);
        if (m_announced.count(key) != 0) {
            m_unreached.insert(key);
        }
    }
}

void MDNSDiscovery::pathChanged(const std::string& status) {
    std::vector<std::string> parts;
    for (const auto& i : m_interfaces()) {
        parts.push_back(i.name + ":" + i.ipv4 + "/" + std::to_string(i.netmaskBits));
    }
    std::sort(parts.begin(), parts.end());
    std::string fingerprint = status + ":";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        fingerprint += (i == 0 ? "" : ",") + parts[i];
    }
    if (!m_networkFingerprint || *m_networkFingerprint == fingerprint) {
        m_networkFingerprint = fingerprint;
        return;
    }
    stop();
    start();
}

void MDNSDiscovery::rebuild() {
    ServicesByIP grouped;
    for (const auto& [key, record] : m_inventory.records) {
        grouped[record.ip].insert(record);
    }
    std::set<std::string> changed;
    auto before = m_servicesByIP.begin();
    auto after = grouped.begin();
    while (before != m_servicesByIP.end() || after != grouped.end()) {
        if (after == grouped.end() ||
            (before != m_servicesByIP.end() && before->first < after->first)) {
            changed.insert((before++)->first);
        } else if (before == m_servicesByIP.end() || after->first < before->first) {
            changed.insert((after++)->first);
        } else {
            if (before->second != after->second) {
                changed.insert(before->first);
            }
            ++before;
            ++after;
        }
    }
    m_servicesByIP = std::move(grouped);
    emit servicesByIPChanged();
    if (!changed.empty()) {
        emit servicesChangedAt(changed);
    }
}

std::vector<ServiceRecord> MDNSDiscovery::services(const std::string& ip) const {
    const auto it = m_servicesByIP.find(ip);
    if (it == m_servicesByIP.end()) {
        return {};
    }
    std::vector<ServiceRecord> out(it->second.begin(), it->second.end());
    std::stable_sort(out.begin(), out.end(), [](const ServiceRecord& a, const ServiceRecord& b) {
        return std::tie(a.displayType, a.name) < std::tie(b.displayType, b.name);
    });
    return out;
}

std::vector<std::string> MDNSDiscovery::names(const std::vector<ServiceRecord>& records) {
    std::vector<const ServiceRecord*> sorted;
    for (const auto& r : records) {
        sorted.push_back(&r);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ServiceRecord* a, const ServiceRecord* b) {
                         const int pa = bonjour::identityPosition(a->serviceType);
                         const int pb = bonjour::identityPosition(b->serviceType);
                         return pa != pb ? pa < pb : a->name < b->name;
                     });
    std::vector<std::string> out;
    for (const auto* r : sorted) {
        if (r->name.empty() || r->serviceType == bonjour::kDeviceInfoType ||
            std::find(out.begin(), out.end(), r->name) != out.end()) {
            continue;
        }
        out.push_back(r->name);
    }
    return out;
}

std::optional<std::string>
MDNSDiscovery::deviceInfoModel(const std::optional<std::string>& hostname,
                               const std::optional<std::string>& netbiosName,
                               const std::vector<std::string>& names) const {
    std::vector<std::string> candidates;
    if (hostname) {
        if (auto label = firstLabel(*hostname); !label.empty()) {
            candidates.push_back(std::move(label));
        }
    }
    if (netbiosName) {
        candidates.push_back(*netbiosName);
    }
    candidates.insert(candidates.end(), names.begin(), names.end());
    for (const auto& candidate : candidates) {
        const auto it = m_deviceInfoModels.find(bonjour::deviceNameKey(candidate));
        if (it != m_deviceInfoModels.end()) {
            return it->second;
        }
    }
    return std::nullopt;
}

DeviceInfo MDNSDiscovery::info(const std::string& ip, const std::optional<std::string>& hostname,
                               const std::optional<std::string>& netbiosName) const {
    DeviceInfo out;
    // Most scanned addresses advertise nothing: no name to fold for a table that is empty.
    if (m_deviceInfoModels.empty() && !m_servicesByIP.contains(ip)) {
        return out;
    }
    const auto records = services(ip);
    for (const auto& r : records) {
        if (!bonjour::isDeviceInfoDisplayName(r.displayType) &&
            std::find(out.services.begin(), out.services.end(), r.displayType) ==
                out.services.end()) {
            out.services.push_back(r.displayType);
        }
    }
    std::sort(out.services.begin(), out.services.end());
    out.names = names(records);
    for (const auto& r : records) {
        if (r.model) {
            out.model = r.model;
            break;
        }
    }
    if (!out.model) {
        out.model = deviceInfoModel(hostname, netbiosName, out.names);
    }
    return out;
}

DeviceInfo MDNSDiscovery::info(const Host& host) const {
    return info(host.ip, host.hostname, host.netbiosName);
}

std::vector<ServiceCatalogEntry> MDNSDiscovery::serviceCatalog() const {
    return serviceCatalog(Localization::isEnglish());
}

std::string MDNSDiscovery::displayService(std::string_view text) {
    return bonjour::displayService(text);
}

std::string MDNSDiscovery::cleanName(std::string_view rawName, std::string_view type) {
    return bonjour::cleanName(rawName, type);
}

std::optional<std::string> MDNSDiscovery::modelHint(const TxtRecord* txt) {
    return bonjour::modelHint(txt);
}

std::vector<ServiceCatalogEntry> MDNSDiscovery::serviceCatalog(bool english) const {
    std::map<std::string, std::set<std::string>> addresses;
    for (const auto& [ip, records] : m_servicesByIP) {
        for (const auto& r : records) {
            if (!bonjour::isDeviceInfoDisplayName(r.displayType)) {
                addresses[r.displayType].insert(ip);
            }
        }
    }
    std::vector<ServiceCatalogEntry> out;
    for (const auto& [type, ips] : addresses) {
        out.push_back({type, static_cast<int>(ips.size())});
    }
    std::stable_sort(out.begin(), out.end(), [english](const auto& a, const auto& b) {
        return bonjour::displayService(a.type, english) < bonjour::displayService(b.type, english);
    });
    return out;
}

} // namespace quarry
