#include "app/bonjour/service_record.h"
#include "app/model/scan_controller.h"
#include "app/model/scan_controller_refresh.h"
#include "app/platform/main_thread.h"

#include <algorithm>

namespace quarry {

// --- Refresh -------------------------------------------------------------------------------
// Every stage after the first works by address, and writes only while the refresh's token is
// still the controller's; a stop (and so every new run or port scan) drops the refreshes in
// flight, which leaves their hosts `scanning` until something writes them again.

void ScanController::refreshHost(const Uuid& id) {
    const auto listed = std::find_if(m_hosts.begin(), m_hosts.end(),
                                     [&id](const Host& host) { return host.id == id; });
    if (listed == m_hosts.end()) {
        return;
    }
    const std::uint64_t serial = ++m_nextRefresh;
    auto refresh = std::make_unique<Refresh>();
    refresh->token = m_generation;
    refresh->ip = listed->ip;
    const std::string ip = refresh->ip;
    m_refreshes[serial] = std::move(refresh);

    if (const auto index = m_indexByIP.find(ip); index != m_indexByIP.end()) {
        Host host = m_hosts[static_cast<std::size_t>(index->second)];
        host.status = Host::Status::scanning;
        updateHost(index->second, std::move(host));
    }
    if (!findRefresh(serial)) {
        return;
    }
    const bool useTCPFallback = m_profile != ScanProfile::quick;
    m_hostOperations.discover(
        ip, useTCPFallback, m_refreshStop.get_token(),
        [self = QPointer<ScanController>(this), serial](std::optional<DiscoverResult> found) {
            onMainThread(
                self, [serial, found](ScanController& c) { c.refreshDiscovered(serial, found); });
        });
}

ScanController::Refresh* ScanController::findRefresh(std::uint64_t serial) {
    const auto found = m_refreshes.find(serial);
    if (found == m_refreshes.end()) {
        return nullptr;
    }
    if (found->second->token != m_generation) {
        m_refreshes.erase(found);
        return nullptr;
    }
    return found->second.get();
}

void ScanController::refreshDiscovered(std::uint64_t serial, std::optional<DiscoverResult> found) {
    Refresh* refresh = findRefresh(serial);
    if (!refresh) {
        return;
    }
    const auto index = m_indexByIP.find(refresh->ip);
    if (index == m_indexByIP.end()) {
        m_refreshes.erase(serial); // removed, or the list was replaced
        return;
    }
    if (!found) {
        m_refreshes.erase(serial);
        Host host = m_hosts[static_cast<std::size_t>(index->second)];
        host.status = Host::Status::dead;
        host.rttMs.reset();
        host.ttl.reset();
        host.vendorStatus = VendorStatus::historical;
        updateHost(index->second, std::move(host));
        recomputeDiff();
        return;
    }
    refresh->found = *found;
    // The neighbour table lists the address a moment after it answered.
    refresh->pause = m_timers->singleShot(std::chrono::milliseconds(150),
                                          [this, serial] { refreshPaused(serial); });
}

void ScanController::refreshPaused(std::uint64_t serial) {
    Refresh* refresh = findRefresh(serial);
    if (!refresh) {
        return;
    }
    m_hostOperations.readNeighbours(
        m_refreshStop.get_token(),
        [self = QPointer<ScanController>(this), serial](ARPLookup::Result neighbours) {
            onMainThread(self,
                         [serial, neighbours = std::move(neighbours)](ScanController& c) mutable {
                             c.refreshNeighboursRead(serial, std::move(neighbours));
                         });
        });
}

void ScanController::refreshNeighboursRead(std::uint64_t serial, ARPLookup::Result neighbours) {
    Refresh* refresh = findRefresh(serial);
    if (!refresh) {
        return;
    }
    refresh->neighbours = std::move(neighbours);
    refresh->pendingChildren = 2;
    const std::string ip = refresh->ip;
    const QPointer<ScanController> self(this);
    m_hostOperations.reverseLookup(ip, m_refreshStop.get_token(),
                                   [self, serial](std::optional<std::string> name) {
                                       onMainThread(self, [serial, name](ScanController& c) {
                                           if (Refresh* r = c.findRefresh(serial)) {
                                               r->hostname = name;
                                               c.refreshChildDone(serial);
                                           }
                                       });
                                   });
    // The profile as it is now: the quick one asks no NetBIOS name.
    if (m_profile == ScanProfile::quick) {
        refreshChildDone(serial);
        return;
    }
    m_hostOperations.resolveNetBIOS(
        ip, m_refreshStop.get_token(),
        [self, serial](std::optional<HostOperations::NetBIOSIdentity> netbios) {
            onMainThread(self, [serial, netbios](ScanController& c) {
                if (Refresh* r = c.findRefresh(serial)) {
                    r->netbios = netbios;
                    c.refreshChildDone(serial);
                }
            });
        });
}

void ScanController::refreshChildDone(std::uint64_t serial) {
    Refresh* refresh = findRefresh(serial);
    if (refresh && --refresh->pendingChildren == 0) {
        refreshComplete(serial);
    }
}

void ScanController::refreshComplete(std::uint64_t serial) {
    Refresh* refresh = findRefresh(serial);
    if (!refresh) {
        return;
    }
    const Refresh done = std::move(*refresh);
    m_refreshes.erase(serial);

    std::optional<std::string> mac;
    if (const auto entry = done.neighbours.entries.find(done.ip);
        entry != done.neighbours.entries.end()) {
        mac = entry->second;
    }
    const auto index = m_indexByIP.find(done.ip);
    if (index != m_indexByIP.end()) {
        Host host = m_hosts[static_cast<std::size_t>(index->second)];
        host.status = Host::Status::alive;
        host.discoveredBy = done.found.via;
        host.rttMs = done.found.rttMs;
        host.ttl = done.found.ttl;
        host.hostname = done.hostname; // no name now clears an earlier one
        if (mac) {
            const VendorResolution resolution = m_hostOperations.resolveVendor(mac);
            host.mac = mac;
            host.vendor = resolution.vendor;
            host.vendorStatus = resolution.status;
        } else if (done.neighbours.error) {
            host.vendorStatus = VendorStatus::queryFailed;
        }
        if (done.netbios && done.netbios->computerName) {
            host.netbiosName = done.netbios->computerName;
        }
        if (done.netbios && done.netbios->workgroup) {
            host.workgroup = done.netbios->workgroup;
        }
        host.openPorts.clear();
        host.serviceTitle.reset();
        updateHost(index->second, std::move(host));
    }
    recomputeDiff();
}

void ScanController::dropRefreshes() {
    m_refreshStop.request_stop();
    m_refreshStop = std::stop_source();
    m_refreshes.clear();
}

// --- Removal -------------------------------------------------------------------------------

void ScanController::deleteHosts(const std::set<Uuid>& ids) {
    if (ids.empty()) {
        return;
    }
    std::vector<Host> kept;
    kept.reserve(m_hosts.size());
    std::copy_if(m_hosts.begin(), m_hosts.end(), std::back_inserter(kept),
                 [&ids](const Host& host) { return !ids.contains(host.id); });
    replaceHosts(std::move(kept));
    std::set<Uuid> selection;
    std::set_difference(m_selection.begin(), m_selection.end(), ids.begin(), ids.end(),
                        std::inserter(selection, selection.end()));
    setSelection(std::move(selection));
    recomputeDiff();
}

// --- Wake-on-LAN ---------------------------------------------------------------------------

void ScanController::runWakeOnLAN(const std::set<Uuid>& ids) {
    std::vector<std::string> macs;
    for (const auto& host : m_hosts) {
        if (ids.contains(host.id) && host.mac) {
            macs.push_back(*host.mac); // as stored; the sender drops duplicates
        }
    }
    if (macs.empty()) {
        return;
    }
    m_hostOperations.wakeAll(std::move(macs), [self = QPointer<ScanController>(this)](
                                                  HostOperations::WakeCounts counts) {
        onMainThread(self, [counts](ScanController& c) {
            emit c.wakeOnLANFinished(counts.sent, counts.failed);
        });
    });
}

// --- Bonjour -------------------------------------------------------------------------------

void ScanController::applyBonjour(const std::function<DeviceInfo(const Host&)>& lookup) {
    const HostBatch batch(*this);
    for (std::size_t i = 0; i < m_hosts.size(); ++i) {
        if (m_hosts[i].status == Host::Status::alive) {
            applyDeviceInfo(i, lookup(m_hosts[i]));
        }
    }
}

void ScanController::applyBonjour(const std::function<DeviceInfo(const Host&)>& lookup,
                                  const std::vector<std::size_t>& positions) {
    const HostBatch batch(*this);
    for (const std::size_t i : positions) {
        // A listener of an earlier write may have replaced the list.
        if (i < m_hosts.size() && m_hosts[i].status == Host::Status::alive) {
            applyDeviceInfo(i, lookup(m_hosts[i]));
        }
    }
}

std::vector<std::size_t> ScanController::positionsOf(const std::set<std::string>& addresses) const {
    std::vector<std::size_t> out;
    if (m_indexByIP.size() == m_hosts.size()) {
        for (const auto& ip : addresses) {
            if (const auto found = m_indexByIP.find(ip); found != m_indexByIP.end()) {
                out.push_back(static_cast<std::size_t>(found->second));
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // A saved scan may list an address twice; the index knows only the later one.
    for (std::size_t i = 0; i < m_hosts.size(); ++i) {
        if (addresses.contains(m_hosts[i].ip)) {
            out.push_back(i);
        }
    }
    return out;
}

void ScanController::applyDeviceInfo(std::size_t index, const DeviceInfo& info) {
    const Host& host = m_hosts[index];
    bool keepServices = false;
    if (!m_savedServices.empty() && m_savedServices.contains(host.id)) {
        if (info.services.empty()) {
            keepServices = true;
        } else {
            m_savedServices.erase(host.id); // the browser speaks for it from now on
        }
    }
    const bool services = !keepServices && host.services != info.services;
    const bool name = !info.names.empty() && host.bonjourName != info.names.front();
    const bool model = info.model && host.model != info.model;
    if (!services && !name && !model) {
        return;
    }
    Host updated = host;
    if (services) {
        updated.services = info.services;
    }
    if (name) {
        updated.bonjourName = info.names.front();
    }
    if (model) {
        updated.model = info.model;
    }
    updateHost(static_cast<int>(index), std::move(updated));
}

} // namespace quarry
