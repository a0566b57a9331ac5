#pragma once

#include "app/model/files/export_format.h"
#include "core/model/uuid.h"

#include <QObject>

#include <set>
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
    const std::set<Uuid>& portScanTargets() const { return m_portScanTargets; }
    // Told also when unchanged: the sheet opens on it.
    void setPortScanTargets(std::set<Uuid> targets);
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
    std::set<Uuid> m_portScanTargets;
    ExportFormat m_exportFormat = ExportFormat::csv;
    bool m_exportVisibleOnly = true;
    std::string m_subnetInput;
};

} // namespace quarry
