#include "app/views/inspector/inspector_header.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/device/host_presenter.h"
#include "app/model/window/theme.h"
#include "app/views/controls/chip.h"
#include "app/views/controls/line_limited_label.h"
#include "app/views/controls/outside_text.h"
#include "app/views/controls/plain_label.h"
#include "app/views/fonts.h"
#include "app/views/inspector/inspector_widgets.h"
#include "app/views/inspector/status_dot.h"
#include "app/views/inspector/type_tile.h"
#include "app/views/theme_color.h"
#include "core/model/host.h"

namespace quarry {

namespace {

using InspectorWidgets::qs;

constexpr int kTitleLines = 2;

LineLimitedLabel* oneLine(const QString& text, const QFont& font, const QColor& colour) {
    auto* label = new LineLimitedLabel(text, 1);
    label->setFont(font);
    InspectorWidgets::setTextColour(label, colour);
    return label;
}

} // namespace

InspectorHeader::InspectorHeader(const Host& host, const HostPresenter::Estimate& estimate,
                                 const LabelTable& labels, QWidget* parent)
    : QWidget(parent), m_tile(new TypeTile), m_title(new LineLimitedLabel({}, kTitleLines)),
      m_dot(new StatusDot) {
    auto* layout = InspectorWidgets::row(this, 12);

    m_tile->setSymbol(estimate.symbol(), estimate.isFaded());
    m_tile->setToolTip(plainToolTip(qs(estimate.evidence())));
    layout->addWidget(m_tile, 0, Qt::AlignTop);

    auto* text = new QWidget;
    auto* column = InspectorWidgets::column(text, 3);
    m_title->setObjectName(QStringLiteral("inspectorTitle"));
    m_title->setFullText(qs(HostPresenter::title(host, labels)));
    m_title->setFont(uiFont(15, QFont::DemiBold));
    InspectorWidgets::setTextColour(m_title, toQColor(Theme::text));
    column->addWidget(m_title);

    auto* address = oneLine(qs(host.ip), uiFont(12, QFont::Normal, FontDesign::monospaced),
                            toQColor(Theme::textDim));
    address->setObjectName(QStringLiteral("inspectorAddress"));
    address->setSelectable(true);
    column->addWidget(address);

    auto* status = new QWidget;
    auto* statusLayout = InspectorWidgets::row(status, 6);
    m_dot->setColour(toQColor(HostPresenter::statusColor(host)));
    statusLayout->addWidget(m_dot, 0, Qt::AlignVCenter);
    auto* statusText =
        new PlainLabel(qs(HostPresenter::statusText(host)), uiFont(10.5), toQColor(Theme::textDim));
    statusText->setObjectName(QStringLiteral("statusText"));
    statusLayout->addWidget(statusText, 0, Qt::AlignVCenter);
    if (const auto type = estimate.caption()) {
        statusLayout->addWidget(
            new PlainLabel(QStringLiteral("·"), uiFont(10.5), toQColor(Theme::textFaint)), 0,
            Qt::AlignVCenter);
        auto* typeLabel = oneLine(qs(*type), uiFont(10.5, QFont::Medium), toQColor(Theme::textDim));
        typeLabel->setObjectName(QStringLiteral("typeText"));
        statusLayout->addWidget(typeLabel, 0, Qt::AlignVCenter);
    }
    if (host.role) {
        const bool thisComputer = *host.role == Host::Role::thisMac;
        m_role = new Chip(qs(label(*host.role)),
                          toQColor(thisComputer ? Theme::accent : Theme::arp), thisComputer);
        statusLayout->addWidget(m_role, 0, Qt::AlignVCenter);
    }
    statusLayout->addStretch(1);
    column->addWidget(status);

    layout->addWidget(text, 1, Qt::AlignTop);
}

void InspectorHeader::setTitle(const QString& title) {
    m_title->setFullText(title);
}

} // namespace quarry
