#include "app/model/app_model.h"

#include "app/model/run/scan_controller.h"
#include "core/probes/network_interface.h"
#include "core/probes/port_scanner.h"
#include "core/text/unicode_text.h"

namespace quarry {

// What the user does to the range, the selection and the devices: scans, port scans, copies,
// removals, refreshes, wake-ups and labels.

void AppModel::startScan() {
    m_scan->settings().setProfile(m_scan->settings().defaultProfile());
    m_scan->start();
    // The user's latest request wins over a file still being read.
    if (m_scan->progress().state().isScanning()) {
        m_documents->cancelPendingReads();
    }
    // The error also stays in the status line after the flash, until the controller clears it.
    if (const auto& error = m_scan->progress().lastError()) {
        m_status->flash(*error, true);
    }
}

void AppModel::useInterface(const NetworkInterfaceInfo& interface) {
    if (m_scan->progress().state().isScanning()) {
        return;
    }
    m_documents->cancelPendingReads();
    m_scan->settings().setImportedTargets(std::nullopt);
    m_scan->settings().setRangeInput(interface.cidr());
}

void AppModel::setRange(std::string_view range) {
    if (m_scan->progress().state().isScanning()) {
        return;
    }
    m_documents->cancelPendingReads();
    m_scan->settings().setImportedTargets(std::nullopt);
    m_scan->settings().setRangeInput(std::string(text::trimSpacesAndTabs(range)));
    m_scan->progress().setLastError(std::nullopt);
}

void AppModel::editRange() {
    m_documents->cancelPendingReads();
}

void AppModel::selectAll() {
    SelectedPositions shown;
    for (const std::size_t position : m_scan->list().filteredPositions()) {
        shown.insert(position);
    }
    m_scan->hosts().setSelectedPositions(std::move(shown));
}

std::vector<std::size_t> AppModel::visibleSelectedPositions() const {
    const auto& selection = m_scan->hosts().selection();
    std::vector<std::size_t> selected;
    if (selection.empty()) {
        return selected;
    }
    for (const std::size_t position : m_scan->list().filteredPositions()) {
        if (selection.contains(position)) {
            selected.push_back(position);
        }
    }
    return selected;
}

void AppModel::copySelectedIPs() {
    const auto positions = visibleSelectedPositions();
    if (positions.empty()) {
        return;
    }
    const auto& hosts = m_scan->hosts().all();
    std::string text;
    for (const std::size_t position : positions) {
        if (!text.empty()) {
            text += '\n';
        }
        text += hosts[position].ip;
    }
    m_desktop.clipboard->setText(text);
    if (positions.size() == 1) {
        const std::string& ip = hosts[positions.front()].ip;
        m_status->flash(L("Adresse " + ip + " copiée", "Address " + ip + " copied"));
    } else {
        const auto n = std::to_string(positions.size());
        m_status->flash(L(n + " adresses copiées", n + " addresses copied"));
    }
}

void AppModel::copy(const std::string& text, const std::string& what) {
    m_desktop.clipboard->setText(text);
    // Only the last letter decides: "Adresse MAC copié" is what French readers get.
    const bool feminine = !what.empty() && what.back() == 'e';
    m_status->flash(L(what + (feminine ? " copiée" : " copié"), what + " copied"));
}

void AppModel::deleteSelected() {
    const std::size_t count = m_scan->hosts().selection().size();
    if (count == 0) {
        return;
    }
    m_scan->deleteSelectedHosts();
    const auto n = std::to_string(count);
    const bool one = count == 1;
    m_status->flash(L(n + (one ? " appareil retiré" : " appareils retirés") + " de la liste",
                      n + (one ? " device removed" : " devices removed") + " from the list"));
}

void AppModel::refreshSelected() {
    if (m_scan->progress().state().isScanning()) {
        return;
    }
    // Taken first: a refresh writes the hosts, and what listens may change the selection.
    const auto& hosts = m_scan->hosts();
    std::vector<Uuid> ids;
    ids.reserve(hosts.selection().size());
    hosts.selection().forEach([&](std::size_t position) {
        ids.push_back(hosts.all()[position].id);
        return true;
    });
    for (const auto& id : ids) {
        m_scan->refreshHost(id);
    }
}

void AppModel::wakeSelected() {
    m_scan->wakeSelectedHosts();
}

void AppModel::beginPortScan(std::optional<std::set<Uuid>> ids) {
    auto targets =
        ids ? SelectedPositions(m_scan->hosts().positionsOfIds(*ids)) : m_scan->hosts().selection();
    if (targets.empty() || m_scan->progress().state().isScanning()) {
        return;
    }
    m_inputs->setPortScanTargets(std::move(targets));
    m_presentation->setPresented(Presentation::portScan, true);
}

bool AppModel::startPortScan() {
    auto ports = PortScanner::parsePorts(m_inputs->portsInput());
    if (!ports) {
        return false;
    }
    m_presentation->setPresented(Presentation::portScan, false);
    m_scan->runPortScan(std::move(*ports), m_inputs->fetchBanners(), m_inputs->portScanTargets());
    // A saved scan landing now would stop the port scan; a baseline being read goes on.
    if (m_scan->progress().portScanStatus().inProgress()) {
        m_documents->cancelPendingOpen();
    }
    return true;
}

void AppModel::setLabel(const std::optional<std::string>& label, const Host& host) {
    // Labels follow the MAC, which the current copy may have learned since the caller's.
    const Host* current = m_scan->hosts().find(host.id);
    m_scan->labels().set(label, current ? *current : host);
}

} // namespace quarry
