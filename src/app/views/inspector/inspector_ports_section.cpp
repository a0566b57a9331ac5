#include "app/views/inspector/inspector_ports_section.h"

#include <QVBoxLayout>

#include "app/model/app_model.h"
#include "app/model/device/host_actions.h"
#include "app/model/device/host_presenter.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/theme.h"
#include "app/views/controls/action_chip.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/controls/line_limited_label.h"
#include "app/views/controls/plain_button.h"
#include "app/views/controls/section_header.h"
#include "app/views/flow_layout.h"
#include "app/views/fonts.h"
#include "app/views/host_operation.h"
#include "app/views/inspector/inspector_widgets.h"
#include "app/views/key_text.h"
#include "app/views/theme_color.h"
#include "core/model/localization.h"

namespace quarry {

namespace {

using InspectorWidgets::qs;

PlainButton* makeScanButton(const Host& host, AppModel& model) {
    auto* button = new PlainButton(PlainButton::Style::headerLink, qs(L("Analyser…", "Scan…")),
                                   uiFont(10.5, QFont::Medium), toQColor(Theme::accent));
    button->setSymbol("scope", 10.5);
    button->setObjectName(QStringLiteral("portScanButton"));
    FocusRing::attach(button, 3);
    button->setEnabled(!model.scan().progress().state().isScanning());
    button->setToolTip(
        qs(L("Analyser les ports de cet appareil (", "Scan ports on this device (")) +
        keyText(hostOperation(HostOperation::scanPorts).shortcut()) + QStringLiteral(")"));
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [&model, id = host.id] { model.beginPortScan(std::set<Uuid>{id}); });
    return button;
}

ActionChip* portChip(int port, const std::string& ip, AppModel& model) {
    auto* chip = new ActionChip(qs(HostPresenter::portChipText(port)), toQColor(Theme::tcp));
    chip->setObjectName(QStringLiteral("portChip"));
    if (const auto choice = HostActions::actionForPort(port)) {
        chip->setHelp(qs(HostPresenter::openTooltip(choice->connection, std::nullopt)));
        chip->setAction([&model, ip, choice = *choice] {
            model.hostActions().open(choice.connection, ip, choice.port);
        });
    } else {
        chip->setHelp(qs(HostPresenter::unknownPortTooltip(port)));
    }
    return chip;
}

QWidget* emptyText(const AppModel& model) {
    const std::string text =
        model.scan().progress().portScanStatus().inProgress()
            ? L("Analyse en cours…", "Scanning…")
            : L("Aucun port connu. Lancez une analyse ou le profil Approfondi.",
                "No known open ports. Run a port scan or use the Deep profile.");
    auto* label = new LineLimitedLabel(qs(text), 0);
    label->setObjectName(QStringLiteral("portsEmptyText"));
    label->setFont(uiFont(11));
    InspectorWidgets::setTextColour(label, toQColor(Theme::textFaint));
    return label;
}

} // namespace

InspectorPortsSection::InspectorPortsSection(const Host& host, AppModel& model, QWidget* parent)
    : QWidget(parent), m_scanButton(makeScanButton(host, model)) {
    auto* layout = InspectorWidgets::column(this, 8);
    layout->addWidget(new SectionHeader(qs(L("Ports ouverts", "Open Ports")), m_scanButton));
    if (host.openPorts.empty()) {
        layout->addWidget(emptyText(model));
        return;
    }
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 5);
    for (int port : host.openPorts) {
        flow->addWidget(portChip(port, host.ip, model));
    }
    layout->addWidget(chips);
}

} // namespace quarry
