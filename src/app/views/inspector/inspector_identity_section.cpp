#include "app/views/inspector/inspector_identity_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/device/host_presenter.h"
#include "app/model/window/theme.h"
#include "app/views/controls/line_limited_label.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/section_header.h"
#include "app/views/fonts.h"
#include "app/views/inspector/inspector_text.h"
#include "app/views/inspector/inspector_widgets.h"
#include "app/views/theme_color.h"
#include "core/model/localization.h"

namespace quarry {

namespace {

using InspectorWidgets::qs;

constexpr int kValueLines = 3;

QWidget* infoRow(const InspectorText::InfoRow& info) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("infoRow"));
    auto* layout = InspectorWidgets::row(row, 8);
    auto* label = new PlainLabel(qs(info.label), uiFont(11), toQColor(Theme::textDim));
    label->setFixedWidth(InspectorIdentitySection::kLabelWidth);
    auto* value = new LineLimitedLabel(qs(info.value), kValueLines);
    value->setObjectName(QStringLiteral("infoValue"));
    value->setFont(
        uiFont(11.5, QFont::Normal, info.mono ? FontDesign::monospaced : FontDesign::text));
    InspectorWidgets::setTextColour(value, toQColor(info.dim ? Theme::textFaint : Theme::text));
    value->setSelectable(true);
    layout->addWidget(label, 0, Qt::AlignTop);
    layout->addWidget(value, 1, Qt::AlignTop);
    return row;
}

QWidget* reasonRow(const std::string& reason) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("reasonRow"));
    auto* layout = InspectorWidgets::row(row, 5);
    auto* bullet = new PlainLabel(QStringLiteral("•"), uiFont(10), toQColor(Theme::accent, 0.7));
    auto* text = new LineLimitedLabel(qs(reason), 0);
    text->setFont(uiFont(10));
    InspectorWidgets::setTextColour(text, toQColor(Theme::textFaint));
    layout->addWidget(bullet, 0, Qt::AlignTop);
    layout->addWidget(text, 1, Qt::AlignTop);
    return row;
}

QWidget* typeBlock(const HostPresenter::Estimate& estimate) {
    QVBoxLayout* layout = nullptr;
    QWidget* block = InspectorWidgets::section(3, &layout);
    auto* line = new PlainLabel(qs(estimate.line()), uiFont(10.5, QFont::DemiBold),
                                toQColor(Theme::textDim));
    line->setObjectName(QStringLiteral("typeLine"));
    layout->addWidget(line);
    for (const auto& reason : estimate.shownReasons()) {
        layout->addWidget(reasonRow(reason));
    }
    return block;
}

} // namespace

InspectorIdentitySection::InspectorIdentitySection(const Host& host,
                                                   const HostPresenter::Estimate& estimate,
                                                   QWidget* parent)
    : QWidget(parent) {
    auto* layout = InspectorWidgets::column(this, 6);
    layout->addWidget(new SectionHeader(qs(L("Identité", "Identity"))));
    for (const auto& info : InspectorText::infoRows(host)) {
        layout->addWidget(infoRow(info));
    }
    layout->addSpacing(4);
    layout->addWidget(typeBlock(estimate));
}

} // namespace quarry
