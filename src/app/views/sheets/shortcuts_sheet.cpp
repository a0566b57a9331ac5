#include "app/views/sheets/shortcuts_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/updater/app_version.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/rule.h"
#include "app/views/fonts.h"
#include "app/views/sheets/sheet_keys.h"
#include "app/views/sheets/sheet_parts.h"
#include "app/views/sheets/shortcut_groups.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {

QWidget* groupColumn(const ShortcutGroup& group) {
    auto* column = new QWidget;
    column->setFixedWidth(ShortcutsSheet::columnWidth);
    auto* layout = new QVBoxLayout(column);
    tightLayout(layout, 6);
    QFont titleFont = uiFont(10, QFont::DemiBold);
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    QLabel* title = new PlainLabel(QString::fromStdString(group.title).toUpper(), titleFont,
                                   toQColor(Theme::textFaint));
    title->setContentsMargins(0, 0, 0, 2);
    layout->addWidget(title);
    for (const auto& entry : group.rows) {
        auto* row = new QHBoxLayout;
        tightLayout(row, 10);
        QLabel* keys = wrappingLabel(QString::fromStdString(entry.keys),
                                     uiFont(11, QFont::DemiBold), toQColor(Theme::accent));
        fixWrappedSize(keys, ShortcutsSheet::keyWidth);
        keys->setObjectName(QStringLiteral("keys"));
        row->addWidget(keys, 0, Qt::AlignTop);
        QLabel* description = wrappingLabel(QString::fromStdString(entry.description), uiFont(11.5),
                                            toQColor(Theme::textDim));
        description->setObjectName(QStringLiteral("description"));
        fixWrappedSize(description, ShortcutsSheet::columnWidth - ShortcutsSheet::keyWidth - 10);
        row->addWidget(description, 1, Qt::AlignTop);
        layout->addLayout(row);
    }
    layout->addStretch(1);
    return column;
}

} // namespace

ShortcutsSheet::ShortcutsSheet(std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_close(std::move(close)) {
    fillBackground(this, Theme::panel);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(16);
    stack->setSizeConstraint(QLayout::SetFixedSize);

    auto* header = new QHBoxLayout;
    tightLayout(header, 6);
    header->addWidget(new PlainLabel(localized("Raccourcis clavier", "Keyboard Shortcuts"),
                                     uiFont(15, QFont::DemiBold), toQColor(Theme::text)),
                      0, Qt::AlignBottom);
    header->addStretch(1);
    header->addWidget(new PlainLabel(versionLabel(AppVersion::current()),
                                     uiFont(11, QFont::Normal, FontDesign::monospaced),
                                     toQColor(Theme::textFaint)),
                      0, Qt::AlignBottom);
    stack->addLayout(header);

    auto* columns = new QHBoxLayout;
    tightLayout(columns, 24);
    for (const auto& group : shortcutGroups()) {
        columns->addWidget(groupColumn(group), 0, Qt::AlignTop);
    }
    stack->addLayout(columns);

    QLabel* tip = wrappingLabel(
        localized("Astuce : un nom qui contient #scène ou #régie se retrouve avec la recherche, "
                  "et le filtre «\u00A0Appareils nommés\u00A0» ne montre que les appareils "
                  "étiquetés.",
                  "Tip: a label containing #stage or #booth is searchable, and the “Named "
                  "devices” filter shows only labeled devices."),
        uiFont(11), toQColor(Theme::textFaint));
    fixWrappedSize(tip, 3 * columnWidth + 2 * 24);
    stack->addWidget(tip);

    auto* buttons = new QHBoxLayout;
    tightLayout(buttons, 6);
    buttons->addStretch(1);
    QPushButton* ok = standardButton(QStringLiteral("OK"), true);
    connect(ok, &QPushButton::clicked, this, [this] { closeSheet(); });
    buttons->addWidget(ok);
    stack->addLayout(buttons);

    auto* keys = new SheetKeys(this);
    keys->setDefaultAction([this] { closeSheet(); });
}

void ShortcutsSheet::closeSheet() {
    if (m_close) {
        m_close();
    }
}

} // namespace quarry
