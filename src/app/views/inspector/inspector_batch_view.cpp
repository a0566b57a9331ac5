#include "app/views/inspector/inspector_batch_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/theme.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/controls/keyboard_group.h"
#include "app/views/controls/line_limited_label.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/section_header.h"
#include "app/views/controls/symbol_view.h"
#include "app/views/controls/text_button.h"
#include "app/views/fonts.h"
#include "app/views/host_operation.h"
#include "app/views/inspector/inspector_text.h"
#include "app/views/inspector/inspector_widgets.h"
#include "app/views/theme_color.h"
#include "core/model/localization.h"

namespace quarry {

namespace {

using InspectorWidgets::qs;

constexpr int kInset = 16;

constexpr HostOperation kOperations[] = {HostOperation::scanPorts, HostOperation::refresh,
                                         HostOperation::wakeOnLAN, HostOperation::copyAddresses,
                                         HostOperation::remove};

} // namespace

InspectorBatchView::InspectorBatchView(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model),
      m_count(new PlainLabel({}, uiFont(14, QFont::DemiBold), toQColor(Theme::text))),
      m_addresses(new LineLimitedLabel({}, 0)), m_header(new SectionHeader) {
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
    std::vector<QAbstractButton*> inOrder;
    for (const HostOperation operation : kOperations) {
        auto* button = new TextButton;
        button->setSymbol(hostOperation(operation).symbol);
        FocusRing::attach(button, TextButton::cornerRadius);
        inOrder.push_back(button);
        buttonsLayout->addWidget(button, 0, Qt::AlignHCenter);
        connect(button, &QAbstractButton::clicked, this,
                [this, operation] { hostOperation(operation).run(m_model); });
        m_buttons[operation] = button;
    }
    layout->addWidget(buttons, 0, Qt::AlignLeft);
    layout->addStretch(1);
    // Tab reaches every button, the arrows move between them.
    (new KeyboardGroup(KeyboardGroup::TabStops::each, nullptr, this))->setItems(inOrder);
}

TextButton* InspectorBatchView::button(HostOperation operation) const {
    return m_buttons.at(operation);
}

void InspectorBatchView::refresh() {
    // One more host than the line lists, so that it says there are more.
    const auto& scanHosts = m_model.scan().hosts();
    const auto hosts = scanHosts.selected(InspectorText::kListedAddresses + 1);
    m_count->setText(qs(InspectorText::selectedCountText(scanHosts.selection().size())));
    m_addresses->setFullText(qs(InspectorText::addressLine(hosts)));
    m_header->setTitle(qs(L("Actions groupées", "Batch Actions")));

    const auto facts = HostOperationFacts::of(m_model);
    for (const auto& [operation, button] : m_buttons) {
        button->setTitle(qs(hostOperation(operation).title()));
        button->setEnabled(hostOperation(operation).isEnabled(facts));
    }
}

} // namespace quarry
