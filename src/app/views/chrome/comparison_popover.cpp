#include "app/views/chrome/comparison_popover.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/model/run/scan_controller.h"
#include "app/model/text/document_date.h"
#include "app/model/window/theme.h"
#include "app/views/chrome/chrome_text.h"
#include "app/views/chrome/missing_hosts.h"
#include "app/views/controls/outside_text.h"
#include "app/views/controls/plain_button.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/rule.h"
#include "app/views/controls/section_header.h"
#include "app/views/fonts.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {

constexpr int kWidth = 340;

QWidget* figure(int value, const QString& caption, const QColor& colour) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* number = new PlainLabel(QString::number(value),
                                  uiFont(16, QFont::DemiBold, FontDesign::monospaced), colour);
    auto* text = new PlainLabel(caption, uiFont(10), toQColor(Theme::textFaint));
    layout->addWidget(number, 0, Qt::AlignHCenter);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    return column;
}

// One missing device: its address, then its descriptor cut short on one line.
QWidget* missingRow(const QString& ip, const QString& descriptor) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* address = new PlainLabel(ip, uiFont(11, QFont::Normal, FontDesign::monospaced),
                                   toQColor(Theme::text));
    const QFont descriptorFont = uiFont(10.5);
    const int room = kWidth - 2 * 14 - address->sizeHint().width() - 8;
    auto* detail = new PlainLabel(
        QFontMetrics(descriptorFont).elidedText(descriptor, Qt::ElideRight, std::max(0, room)),
        descriptorFont, toQColor(Theme::textDim));
    detail->setToolTip(plainToolTip(descriptor));
    layout->addWidget(address);
    layout->addWidget(detail, 1);
    return row;
}

} // namespace

ComparisonPopover::ComparisonPopover(AppModel& model, QWidget* anchor)
    : ChromePopover(model, Presentation::diff, kWidth, anchor, Opens::above) {
    body()->setSpacing(0);
    refreshWhileShownOn(&model.scan().comparison(), &ScanComparison::diffChanged);
}

void ComparisonPopover::aboutToPresent() {
    rebuild();
}

void ComparisonPopover::rebuild() {
    auto* column = replaceContent();
    m_clear = nullptr;
    m_missingRows.clear();
    m_figures.clear();

    const auto& diff = model().scan().comparison().diff();
    if (!diff) {
        return;
    }
    m_clear = new PlainButton(PlainButton::Style::plain, localized("Effacer", "Clear"),
                              uiFont(10.5), toQColor(Theme::accent));
    connect(m_clear, &QAbstractButton::clicked, this, &ComparisonPopover::clearComparison);
    column->addWidget(new SectionHeader(localized("Comparaison", "Comparison"), m_clear));

    const QString date = qtext(documentDate(diff->baselineCreatedAt()));
    column->addWidget(
        new PlainLabel(localized("Référence : scan du ", "Baseline: scan from ") + date, uiFont(11),
                       toQColor(Theme::textDim)));

    m_figures = {diff->newCount(), diff->modifiedCount(), diff->missingCount()};
    auto* figures = new QHBoxLayout;
    figures->setSpacing(14);
    figures->addWidget(figure(m_figures[0], localized("nouveaux", "new"), toQColor(Theme::alive)));
    figures->addWidget(
        figure(m_figures[1], localized("modifiés", "modified"), toQColor(Theme::changed)));
    figures->addWidget(
        figure(m_figures[2], localized("disparus", "missing"), toQColor(Theme::danger)));
    figures->addStretch(1);
    column->addLayout(figures);

    const auto missing = missingHostsToShow(*diff);
    if (missing.empty()) {
        return;
    }
    column->addWidget(horizontalRule());
    column->addWidget(
        new PlainLabel(localized("Disparus depuis la référence", "Missing since baseline"),
                       uiFont(10.5, QFont::DemiBold), toQColor(Theme::textDim)));
    for (const auto& record : missing) {
        const QString ip = qtext(record.ip);
        const QString descriptor = shownText(missingHostDescriptor(record));
        m_missingRows.emplace_back(ip, descriptor);
        column->addWidget(missingRow(ip, descriptor));
    }
}

void ComparisonPopover::clearComparison() {
    model().documents().baseline().clear();
    model().presentation().setPresented(Presentation::diff, false);
}

} // namespace quarry
