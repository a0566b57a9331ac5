#include "app/views/window/sheet_content.h"

#include "app/views/chrome/rename_range_sheet.h"
#include "app/views/controls/text_button.h"
#include "app/views/window/region_placeholder.h"
#include "core/model/localization.h"

#include <QVBoxLayout>

namespace quarry {

namespace {

// A named placeholder at the sheet's width, and a Close button.
QWidget* placeholderSheet(const QString& name, int width, std::function<void()> close) {
    auto* sheet = new QWidget;
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(new RegionPlaceholder(name, QSize(width - 40, 120)));
    auto* closeButton = new TextButton(QString::fromStdString(L("Fermer", "Close")));
    column->addWidget(closeButton, 0, Qt::AlignRight);
    QObject::connect(closeButton, &TextButton::clicked, sheet, [close] {
        if (close) {
            close();
        }
    });
    sheet->setFixedWidth(width);
    return sheet;
}

} // namespace

QWidget* makeSheetContent(AppModel::Presentation which, AppModel&,
                          const SheetCallbacks& callbacks) {
    using P = AppModel::Presentation;
    switch (which) {
    case P::exportSheet:
        return placeholderSheet(QStringLiteral("ExportSheet"), 440, callbacks.close);
    case P::portScan:
        return placeholderSheet(QStringLiteral("PortScanSheet"), 420, callbacks.close);
    case P::shortcuts:
        return placeholderSheet(QStringLiteral("ShortcutsSheet"), 900, callbacks.close);
    case P::help:
        return placeholderSheet(QStringLiteral("HelpManualSheet"), 780, callbacks.close);
    case P::about:
        return placeholderSheet(QStringLiteral("AboutSheet"), 640, callbacks.close);
    case P::updater:
        return placeholderSheet(QStringLiteral("UpdateSheet"), 480, callbacks.close);
    case P::subnetCalculator:
    case P::warnings:
    case P::diff:
        break; // popovers of the chrome, not sheets
    }
    return nullptr;
}

QWidget* makeRenameRangeSheet(AppModel&, const SavedRange& range,
                              std::function<void(std::optional<std::string>)> onCommit,
                              const SheetCallbacks& callbacks) {
    return new RenameRangeSheet(range, std::move(onCommit), callbacks.close);
}

QWidget* makePreferencesContent(AppModel&) {
    auto* content = new RegionPlaceholder(QStringLiteral("PreferencesView"), QSize(440, 460));
    content->setFixedSize(440, 460);
    return content;
}

} // namespace quarry
