#include "app/model/window/sheet_inputs.h"

#include "core/probes/port_scanner.h"

namespace quarry {

SheetInputs::SheetInputs(QObject* parent)
    : QObject(parent), m_portsInput(PortScanner::defaultPortsInput) {}

void SheetInputs::setPortsInput(std::string ports) {
    if (ports != m_portsInput) {
        m_portsInput = std::move(ports);
        emit portsInputChanged();
    }
}

void SheetInputs::setFetchBanners(bool fetch) {
    if (fetch != m_fetchBanners) {
        m_fetchBanners = fetch;
        emit fetchBannersChanged();
    }
}

void SheetInputs::setPortScanTargets(SelectedPositions targets) {
    m_portScanTargets = std::move(targets);
    emit portScanTargetsChanged();
}

void SheetInputs::followRemoval(const RemovedPositions& removed) {
    m_portScanTargets.follow(removed);
}

void SheetInputs::dropPortScanTargets() {
    m_portScanTargets.clear();
}

void SheetInputs::setExportFormat(ExportFormat format) {
    if (format != m_exportFormat) {
        m_exportFormat = format;
        emit exportFormatChanged();
    }
}

void SheetInputs::setExportVisibleOnly(bool visibleOnly) {
    if (visibleOnly != m_exportVisibleOnly) {
        m_exportVisibleOnly = visibleOnly;
        emit exportVisibleOnlyChanged();
    }
}

void SheetInputs::setSubnetInput(std::string subnet) {
    if (subnet != m_subnetInput) {
        m_subnetInput = std::move(subnet);
        emit subnetInputChanged();
    }
}

} // namespace quarry
