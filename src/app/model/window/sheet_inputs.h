#pragma once

#include "app/model/files/export_format.h"
#include "app/model/hosts/selected_positions.h"

#include <QObject>

#include <string>

namespace quarry {

// What the user has set in the sheets and popovers, kept between two showings: the port-scan
// sheet's ports, banners and targets, the export sheet's format and scope, and the subnet
// calculator's block. Main thread only.
class SheetInputs : public QObject {
    Q_OBJECT

public:
    explicit SheetInputs(QObject* parent = nullptr);

    const std::string& portsInput() const { return m_portsInput; }
    void setPortsInput(std::string ports);
    bool fetchBanners() const { return m_fetchBanners; }
    void setFetchBanners(bool fetch);
    // The hosts of the port scan by their positions in the host list: a million hosts selected
    // are a copy of the selection's bits, not a million ids.
    const SelectedPositions& portScanTargets() const { return m_portScanTargets; }
    // Told also when unchanged: the sheet opens on it.
    void setPortScanTargets(SelectedPositions targets);
    // The targets follow the list as the selection does; untold, as ids naming hosts gone would
    // be: the sheet keeps the count it opened with.
    void followRemoval(const RemovedPositions& removed);
    void dropPortScanTargets();
    ExportFormat exportFormat() const { return m_exportFormat; }
    void setExportFormat(ExportFormat format);
    bool exportVisibleOnly() const { return m_exportVisibleOnly; }
    void setExportVisibleOnly(bool visibleOnly);
    const std::string& subnetInput() const { return m_subnetInput; }
    void setSubnetInput(std::string subnet);

signals:
    void portsInputChanged();
    void fetchBannersChanged();
    void portScanTargetsChanged();
    void exportFormatChanged();
    void exportVisibleOnlyChanged();
    void subnetInputChanged();

private:
    std::string m_portsInput;
    bool m_fetchBanners = true;
    SelectedPositions m_portScanTargets;
    ExportFormat m_exportFormat = ExportFormat::csv;
    bool m_exportVisibleOnly = true;
    std::string m_subnetInput;
};

} // namespace quarry
