#pragma once

#include <QScrollArea>

#include "app/bonjour/service_record.h"
#include "core/model/host.h"
#include "core/model/localization.h"

#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace quarry {

class AppModel;
class InspectorActionsSection;
class InspectorHeader;
class InspectorIdentitySection;
class InspectorLabelEditor;
class InspectorPingSection;
class InspectorPortsSection;
class InspectorServicesSection;
class TimerFactory;

// The scrolling page of one device: header, name editor, identity, Bonjour services, open
// ports, live ping and actions, with a line between sections. The name editor and the ping
// section live as long as the page; the other sections are built again whenever what they show
// changes.
class InspectorDetailPage : public QScrollArea {
    Q_OBJECT

public:
    InspectorDetailPage(AppModel& model, std::shared_ptr<TimerFactory> timers,
                        QWidget* parent = nullptr);

    // Shows `host`: another device starts at the top of the page; the same one is updated.
    void showHost(const Host& host);
    // Builds the sections again even if nothing they read has changed (a new language).
    void rebuild();
    const std::optional<Host>& host() const { return m_host; }

    InspectorLabelEditor* labelEditor() const { return m_labelEditor; }
    InspectorPingSection* pingSection() const { return m_ping; }
    InspectorHeader* header() const { return m_header; }
    InspectorIdentitySection* identitySection() const { return m_identity; }
    // Nothing for a host without Bonjour services.
    InspectorServicesSection* servicesSection() const { return m_services; }
    InspectorPortsSection* portsSection() const { return m_ports; }
    InspectorActionsSection* actionsSection() const { return m_actions; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Everything the rebuilt sections read.
    struct Inputs {
        Host host;
        std::string title;
        bool scanning = false;
        bool portScanInProgress = false;
        std::vector<ServiceRecord> records;
        AppLanguage language = AppLanguage::system;
        bool operator==(const Inputs&) const = default;
    };
    Inputs inputsFor(const Host& host) const;
    void build(const Inputs& inputs);
    void fitInsetsToScrollBar();

    AppModel& m_model;
    QVBoxLayout* m_column;
    QVBoxLayout* m_headerSlot;
    QVBoxLayout* m_middleSlot;
    QVBoxLayout* m_actionsSlot;
    InspectorLabelEditor* m_labelEditor;
    InspectorPingSection* m_ping;
    InspectorHeader* m_header = nullptr;
    InspectorIdentitySection* m_identity = nullptr;
    InspectorServicesSection* m_services = nullptr;
    InspectorPortsSection* m_ports = nullptr;
    InspectorActionsSection* m_actions = nullptr;
    std::optional<Host> m_host;
    std::optional<Inputs> m_built;
};

} // namespace quarry
