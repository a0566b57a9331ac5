#include "app/views/window/sheet_content.h"

#include "app/views/chrome/rename_range_sheet.h"
#include "app/views/sheets/about_sheet.h"
#include "app/views/sheets/export_sheet.h"
#include "app/views/sheets/help_manual_sheet.h"
#include "app/views/sheets/port_scan_sheet.h"
#include "app/views/sheets/shortcuts_sheet.h"
#include "app/views/sheets/update_sheet.h"

namespace quarry {

QWidget* makeSheetContent(AppModel::Presentation which, AppModel& model,
                          const SheetCallbacks& callbacks) {
    using P = AppModel::Presentation;
    switch (which) {
    case P::exportSheet:
        return new ExportSheet(model);
    case P::portScan:
        return new PortScanSheet(model);
    case P::shortcuts:
        return new ShortcutsSheet(callbacks.close);
    case P::help:
        return new HelpManualSheet(callbacks.openShortcuts, callbacks.close,
                                   HelpSection::quickStart);
    case P::about:
        return new AboutSheet(model, callbacks.openHelp, callbacks.close);
    case P::updater:
        return new UpdateSheet(model, callbacks.close);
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

} // namespace quarry
