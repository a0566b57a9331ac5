#include "app/bonjour/service_record.h"
#include "app/model/run/refreshed_host.h"
#include "app/model/run/scan_controller.h"
#include "app/platform/main_thread.h"

#include <algorithm>

namespace quarry {

// --- Refresh -------------------------------------------------------------------------------
// The engine probes the address again and says what it found; the answer is written by address,
// and only while the refresh's token is still the controller's: a stop (and so every new run or
// port scan) drops the refreshes in flight, which leaves their hosts `scanning` until something
// writes them again.

void ScanController::refreshHost(const Uuid& id) {
    // By the index: a look through a million records held the thread for milliseconds.
    const Host* listed = m_scanHosts.find(id);
    if (!listed) {
        return;
    }
    const Generation token = m_generation;
    const std::string ip = listed->ip;
    if (const auto index = m_scanHosts.indexOfAddress(ip)) {
        Host host = m_scanHosts.all()[static_cast<std::size_t>(*index)];
        host.status = Host::Status::scanning;
        m_scanHosts.update(*index, std::move(host));
    }
    if (token != m_generation) {
        return;
    }
    m_hostOperations.refresh(
        ip, m_settings.profile(), m_refreshStop.get_token(),
        [self = QPointer<ScanController>(this), token, ip](Host record) {
            onMainThread(self, [token, ip, record = std::move(record)](ScanController& c) {
                c.refreshDone(token, ip, record);
            });
        });
}

void ScanController::refreshDone(Generation token, const std::string& ip, const Host& record) {
    if (token != m_generation) {
        return;
    }
    const auto index = m_scanHosts.indexOfAddress(ip);
    if (!index) {
        return; // removed, or the list was replaced
    }
    const int position = *index;
    m_scanHosts.update(
        position, refreshedHost(m_scanHosts.all()[static_cast<std::size_t>(position)], record));
    m_comparison.recompute();
}

void ScanController::dropRefreshes() {
    m_refreshStop.request_stop();
    m_refreshStop = std::stop_source();
}

// --- Removal -------------------------------------------------------------------------------

void ScanController::deleteHosts(const std::set<Uuid>& ids) {
    deleteHostsAt(m_scanHosts.positionsOfIds(ids));
}

void ScanController::deleteSelectedHosts() {
    deleteHostsAt(m_scanHosts.selection().positions());
}

void ScanController::deleteHostsAt(const std::vector<std::size_t>& positions) {
    if (positions.empty()) {
        return;
    }
    m_scanHosts.remove(positions);
    m_comparison.recompute();
}

// --- Wake-on-LAN ---------------------------------------------------------------------------

void ScanController::runWakeOnLAN(const std::set<Uuid>& ids) {
    wakeHostsAt(m_scanHosts.positionsOfIds(ids));
}

void ScanController::wakeSelectedHosts() {
    wakeHostsAt(m_scanHosts.selection().positions());
}

void ScanController::wakeHostsAt(const std::vector<std::size_t>& positions) {
    std::vector<std::string> macs;
    for (const std::size_t position : positions) {
        if (const Host& host = m_scanHosts.all()[position]; host.mac) {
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
    const ScanHosts::Batch batch(m_scanHosts);
    for (std::size_t i = 0; i < m_scanHosts.all().size(); ++i) {
        if (m_scanHosts.all()[i].status == Host::Status::alive) {
            applyDeviceInfo(i, lookup(m_scanHosts.all()[i]));
        }
    }
}

void ScanController::applyBonjour(const std::function<DeviceInfo(const Host&)>& lookup,
                                  const std::vector<std::size_t>& positions) {
    const ScanHosts::Batch batch(m_scanHosts);
    for (const std::size_t i : positions) {
        // A listener of an earlier write may have replaced the list.
        if (i < m_scanHosts.all().size() && m_scanHosts.all()[i].status == Host::Status::alive) {
            applyDeviceInfo(i, lookup(m_scanHosts.all()[i]));
        }
    }
}

void ScanController::applyDeviceInfo(std::size_t index, const DeviceInfo& info) {
    const Host& host = m_scanHosts.all()[index];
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
    m_scanHosts.update(static_cast<int>(index), std::move(updated));
}

} // namespace quarry
