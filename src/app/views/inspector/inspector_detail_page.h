#pragma once

#include <QScrollArea>

#include "core/model/host.h"

#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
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
class KeyboardGroup;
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
    ~InspectorDetailPage() override;

    // Shows `host`: another device starts at the top of the page; the same one is updated.
    void showHost(const Host& host);
    // Gives the name field the keys, scrolling the name editor into view.
    void focusLabelField();
    // Builds the sections again even if nothing they read has changed (a new language).
    void rebuild();
    // The host shown, its outside texts cut to what the page shows.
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
    struct Inputs;
    Inputs inputsFor(const Host& host) const;
    void build(const Inputs& inputs);
    void fitInsetsToScrollBar();
    std::vector<QAbstractButton*> keyItems() const;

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
    KeyboardGroup* m_keys;
    std::optional<Host> m_host;
    std::unique_ptr<Inputs> m_built;
};

} // namespace quarry
