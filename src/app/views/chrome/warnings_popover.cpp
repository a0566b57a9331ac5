#include "app/views/chrome/warnings_popover.h"

#include <QVBoxLayout>

#include "app/model/run/scan_controller.h"
#include "app/model/window/theme.h"
#include "app/views/chrome/chrome_text.h"
#include "app/views/controls/plain_button.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/section_header.h"
#include "app/views/fonts.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {

constexpr int kWidth = 340;

QWidget* entry(const QString& label, const QString& detail) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);
    // The label is not a button; a disabled plain button draws a symbol and a text alike.
    auto* title = new PlainButton(PlainButton::Style::plain, label, uiFont(11.5, QFont::Medium),
                                  toQColor(Theme::text));
    title->setSymbol("exclamationmark.triangle", 11.5);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* text = new PlainLabel(detail, uiFont(10.5), toQColor(Theme::textDim));
    text->setWordWrap(true);
    layout->addWidget(title);
    layout->addWidget(text);
    return column;
}

} // namespace

WarningsPopover::WarningsPopover(AppModel& model, QWidget* anchor)
    : ChromePopover(model, Presentation::warnings, kWidth, anchor, Opens::above) {
    body()->setSpacing(0);
    refreshWhileShownOn(&model.scan().progress(), &RunProgress::warningsChanged);
}

void WarningsPopover::aboutToPresent() {
    rebuild();
}

void WarningsPopover::rebuild() {
    auto* column = replaceContent();
    m_entries.clear();
    column->addWidget(new SectionHeader(localized("Avertissements", "Warnings")));
    for (const ScanWarning& warning : model().scan().progress().warnings()) {
        m_entries.emplace_back(qtext(warning.label()), qtext(warning.detail()));
        column->addWidget(entry(m_entries.back().first, m_entries.back().second));
    }
}

} // namespace quarry
