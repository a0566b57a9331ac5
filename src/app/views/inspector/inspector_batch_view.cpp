#include "app/views/inspector/inspector_batch_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

#include "app/model/app_model.h"
#include "app/model/scan_controller.h"
#include "app/model/theme.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/section_header.h"
#include "app/views/controls/symbol_view.h"
#include "app/views/controls/text_button.h"
#include "app/views/fonts.h"
#include "app/views/inspector/inspector_text.h"
#include "app/views/inspector/inspector_widgets.h"
#include "app/views/inspector/line_limited_label.h"
#include "app/views/theme_color.h"
#include "core/model/localization.h"

namespace quarry {

namespace {

using InspectorWidgets::qs;

constexpr int kInset = 16;

TextButton* batchButton(const char* symbol) {
    auto* button = new TextButton;
    button->setSymbol(symbol);
    return button;
}

} // namespace

InspectorBatchView::InspectorBatchView(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model),
      m_count(new PlainLabel({}, uiFont(14, QFont::DemiBold), toQColor(Theme::text))),
      m_addresses(new LineLimitedLabel({}, 0)), m_header(new SectionHeader),
      m_scanPorts(batchButton("scope")), m_refresh(batchButton("arrow.clockwise")),
      m_wake(batchButton("power")), m_copy(batchButton("doc.on.doc")),
      m_remove(batchButton("trash")) {
    auto* layout = InspectorWidgets::column(this, 14);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);

    auto* top = new QWidget;
    auto* topLayout = InspectorWidgets::row(top, 10);
    topLayout->addWidget(new SymbolView("square.stack.3d.up", 20, toQColor(Theme::accent)), 0,
                         Qt::AlignVCenter);
    m_count->setObjectName(QStringLiteral("selectedCount"));
    topLayout->addWidget(m_count, 1, Qt::AlignVCenter);
    layout->addWidget(top);

    m_addresses->setObjectName(QStringLiteral("selectedAddresses"));
    m_addresses->setFont(uiFont(11, QFont::Normal, FontDesign::monospaced));
    InspectorWidgets::setTextColour(m_addresses, toQColor(Theme::textDim));
    layout->addWidget(m_addresses);
    layout->addWidget(InspectorWidgets::separator());
    layout->addWidget(m_header);

    // The buttons keep their natural widths, centred on the widest, at the leading edge.
    auto* buttons = new QWidget;
    auto* buttonsLayout = InspectorWidgets::column(buttons, 6);
    for (TextButton* button : {m_scanPorts, m_refresh, m_wake, m_copy, m_remove}) {
        buttonsLayout->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addWidget(buttons, 0, Qt::AlignLeft);
    layout->addStretch(1);

    connect(m_scanPorts, &QAbstractButton::clicked, this, [this] { m_model.beginPortScan(); });
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_model.refreshSelected(); });
    connect(m_wake, &QAbstractButton::clicked, this, [this] { m_model.wakeSelected(); });
    connect(m_copy, &QAbstractButton::clicked, this, [this] { m_model.copySelectedIPs(); });
    connect(m_remove, &QAbstractButton::clicked, this, [this] { m_model.deleteSelected(); });
}

void InspectorBatchView::refresh() {
    const auto hosts = m_model.scan().selectedHosts();
    m_count->setText(qs(InspectorText::selectedCountText(hosts.size())));
    m_addresses->setFullText(qs(InspectorText::addressLine(hosts)));
    m_header->setTitle(qs(L("Actions groupées", "Batch Actions")));

    m_scanPorts->setTitle(qs(L("Analyser les ports…", "Scan Ports…")));
    m_refresh->setTitle(qs(L("Actualiser", "Refresh")));
    m_wake->setTitle(QStringLiteral("Wake-on-LAN"));
    m_copy->setTitle(qs(L("Copier les adresses IP", "Copy IP Addresses")));
    m_remove->setTitle(qs(L("Retirer de la liste", "Remove from List")));

    const bool scanning = m_model.scan().state().isScanning();
    m_scanPorts->setEnabled(!scanning);
    m_refresh->setEnabled(!scanning);
    m_wake->setEnabled(std::any_of(hosts.begin(), hosts.end(),
                                   [](const Host& host) { return host.mac.has_value(); }));
}

} // namespace quarry
