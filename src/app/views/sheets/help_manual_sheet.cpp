#include "app/views/sheets/help_manual_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "app/updater/app_version.h"
#include "app/views/controls/plain_button.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/rounded_box.h"
#include "app/views/controls/rule.h"
#include "app/views/controls/symbol_view.h"
#include "app/views/fonts.h"
#include "app/views/sheets/block_column.h"
#include "app/views/sheets/help_manual_text.h"
#include "app/views/sheets/help_section_row.h"
#include "app/views/sheets/sheet_keys.h"
#include "app/views/sheets/sheet_parts.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {

constexpr int kSidebarWidth = 210;

QWidget* headingBlock(const QString& text) {
    auto* holder = new QWidget;
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(wrappingLabel(text, uiFont(13.5, QFont::DemiBold), toQColor(Theme::text)));
    return holder;
}

QWidget* paragraphBlock(const QString& text) {
    return wrappingLabel(text, uiFont(12), toQColor(Theme::textDim));
}

QWidget* codeBlock(const QString& line) {
    auto* box = new RoundedBox(QColor(0, 0, 0, int(0.30 * 255)), 5);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 8, 8, 8);
    QLabel* label = wrappingLabel(line, uiFont(11, QFont::Normal, FontDesign::monospaced),
                                  toQColor(Theme::text));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setCursor(Qt::IBeamCursor);
    layout->addWidget(label);
    return box;
}

// The guide's own text: term and description in one wrapped text, the term bright and bold.
QString bulletHtml(const QString& term, const QString& text) {
    return QStringLiteral("<span style=\"font-weight:600; color:%1\">%2 — </span>"
                          "<span style=\"color:%3\">%4</span>")
        .arg(toQColor(Theme::text).name(), term.toHtmlEscaped(), toQColor(Theme::textDim).name(),
             text.toHtmlEscaped());
}

QWidget* bulletBlock(const QString& term, const QString& text) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    tightLayout(layout, 8);
    QLabel* dot = new PlainLabel(QStringLiteral("\u2022"), uiFont(13), toQColor(Theme::accent));
    layout->addWidget(dot, 0, Qt::AlignTop);
    auto* body = new QLabel;
    body->setTextFormat(Qt::RichText);
    body->setText(bulletHtml(term, text));
    body->setFont(uiFont(12));
    body->setWordWrap(true);
    body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    body->setSizePolicy(wrappedTextPolicy(QSizePolicy::Expanding));
    layout->addWidget(body, 1, Qt::AlignTop);
    return row;
}

QWidget* stepBlock(const QString& number, const QString& title, const QString& text) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    tightLayout(layout, 10);
    auto* badge = new RoundedBox(toQColor(Theme::accent), 10);
    badge->setFixedSize(20, 20);
    auto* badgeLayout = new QVBoxLayout(badge);
    badgeLayout->setContentsMargins(0, 0, 0, 0);
    QLabel* digit = new PlainLabel(number, uiFont(11, QFont::Bold, FontDesign::monospaced),
                                   toQColor(Theme::background));
    digit->setAlignment(Qt::AlignCenter);
    badgeLayout->addWidget(digit);
    layout->addWidget(badge, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    tightLayout(column, 3);
    column->addWidget(new PlainLabel(title, uiFont(12.5, QFont::DemiBold), toQColor(Theme::text)));
    column->addWidget(wrappingLabel(text, uiFont(12), toQColor(Theme::textDim)));
    layout->addLayout(column, 1);
    return row;
}

} // namespace

QWidget* HelpManualSheet::makeBlock(const HelpBlock& block) {
    const QString text = QString::fromStdString(block.text);
    const QString term = QString::fromStdString(block.term);
    switch (block.kind) {
    case HelpBlock::Kind::heading:
        return headingBlock(text);
    case HelpBlock::Kind::paragraph:
        return paragraphBlock(text);
    case HelpBlock::Kind::code:
        return codeBlock(text);
    case HelpBlock::Kind::bullet:
        return bulletBlock(term, text);
    case HelpBlock::Kind::step:
        return stepBlock(QString::fromStdString(block.number), term, text);
    }
    return new QWidget;
}

HelpManualSheet::HelpManualSheet(std::function<void()> openShortcuts, std::function<void()> close,
                                 HelpSection selected, QWidget* parent)
    : QWidget(parent), m_openShortcuts(std::move(openShortcuts)), m_close(std::move(close)),
      m_selected(selected) {
    setFixedSize(fixedSize);
    fillBackground(this, Theme::panel);
    auto* column = new QVBoxLayout(this);
    tightLayout(column, 0);
    column->addWidget(makeHeader());
    column->addWidget(horizontalRule());

    auto* body = new QHBoxLayout;
    tightLayout(body, 0);
    body->addWidget(makeSidebar());
    body->addWidget(verticalRule());
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fillBackground(m_scroll->viewport(), Theme::panel);
    body->addWidget(m_scroll, 1);
    column->addLayout(body, 1);

    column->addWidget(horizontalRule());
    column->addWidget(makeFooter());

    auto* keys = new SheetKeys(this);
    keys->setDefaultAction([this] { closeSheet(); });
    showContent();
}

QWidget* HelpManualSheet::makeHeader() {
    auto* header = new QWidget;
    fillBackground(header, Theme::header);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 14, 20, 14);
    row->setSpacing(10);
    row->addWidget(new SymbolView("book.closed", 14, toQColor(Theme::accent)));
    row->addWidget(
        new PlainLabel(localized("Guide d'utilisation — Quarrymap", "User Guide — Quarrymap"),
                       uiFont(15, QFont::DemiBold), toQColor(Theme::text)));
    row->addStretch(1);
    row->addWidget(new PlainLabel(versionLabel(AppVersion::current()),
                                  uiFont(11, QFont::Normal, FontDesign::monospaced),
                                  toQColor(Theme::textFaint)));
    return header;
}

QWidget* HelpManualSheet::makeSidebar() {
    auto* sidebar = new QWidget;
    sidebar->setFixedWidth(kSidebarWidth);
    fillBackground(sidebar, Theme::background);
    auto* list = new QVBoxLayout(sidebar);
    list->setContentsMargins(10, 10, 10, 10);
    list->setSpacing(3);
    for (const auto section : allCases<HelpSection>()) {
        auto* row = new HelpSectionRow(section);
        connect(row, &HelpSectionRow::clicked, this, [this, section] { select(section); });
        m_rows.push_back(row);
        list->addWidget(row);
    }
    list->addStretch(1);
    return sidebar;
}

QWidget* HelpManualSheet::makeFooter() {
    auto* footer = new QWidget;
    fillBackground(footer, Theme::header);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(20, 12, 20, 12);
    auto* shortcuts =
        new PlainButton(PlainButton::Style::link,
                        localized("Raccourcis clavier (Ctrl+/)", "Keyboard Shortcuts (Ctrl+/)"),
                        uiFont(11.5), toQColor(Theme::textDim));
    shortcuts->setSymbol("keyboard");
    connect(shortcuts, &PlainButton::clicked, this, [this] {
        // The hop runs after this sheet is gone, so copy it first.
        auto openShortcuts = m_openShortcuts;
        closeSheet();
        if (openShortcuts) {
            openShortcuts();
        }
    });
    row->addWidget(shortcuts);
    row->addStretch(1);
    QPushButton* ok = standardButton(QStringLiteral("OK"), true);
    connect(ok, &QPushButton::clicked, this, [this] { closeSheet(); });
    row->addWidget(ok);
    return footer;
}

void HelpManualSheet::select(HelpSection section) {
    if (section == m_selected) {
        return;
    }
    m_selected = section;
    showContent();
}

void HelpManualSheet::showContent() {
    for (auto* row : m_rows) {
        row->setSelected(row->section() == m_selected);
    }
    auto* column = new BlockColumn(22, 14);
    fillBackground(column, Theme::panel);
    for (const auto& block : helpContent(m_selected)) {
        column->addBlock(makeBlock(block));
    }
    delete m_scroll->takeWidget();
    column->placeIn(m_scroll);
    m_scroll->verticalScrollBar()->setValue(0);
}

void HelpManualSheet::closeSheet() {
    if (m_close) {
        m_close();
    }
}

} // namespace quarry
