#include "app/views/window/sheet_content.h"

#include "app/model/run/scan_controller.h"
#include "app/views/sheets/about_sheet.h"
#include "app/views/sheets/export_sheet.h"
#include "app/views/sheets/help_manual_sheet.h"
#include "app/views/sheets/port_scan_sheet.h"
#include "app/views/sheets/rename_range_sheet.h"
#include "app/views/sheets/shortcuts_sheet.h"
#include "app/views/sheets/update_sheet.h"

#include <algorithm>
#include <array>

namespace quarry {

namespace {

using P = Presentation;

struct SheetEntry {
    SheetKind kind;
    QWidget* (*make)(AppModel& model, const SheetCallbacks& callbacks);
};

const std::array kSheets{
    SheetEntry{
        P::exportSheet,
        [](AppModel& model, const SheetCallbacks&) -> QWidget* { return new ExportSheet(model); }},
    SheetEntry{P::portScan,
               [](AppModel& model, const SheetCallbacks&) -> QWidget* {
                   return new PortScanSheet(model);
               }},
    SheetEntry{P::shortcuts,
               [](AppModel&, const SheetCallbacks& callbacks) -> QWidget* {
                   return new ShortcutsSheet(callbacks.close);
               }},
    SheetEntry{P::help,
               [](AppModel&, const SheetCallbacks& callbacks) -> QWidget* {
                   return new HelpManualSheet(callbacks.openShortcuts, callbacks.close,
                                              HelpSection::quickStart);
               }},
    SheetEntry{P::about,
               [](AppModel& model, const SheetCallbacks& callbacks) -> QWidget* {
                   return new AboutSheet(model, callbacks.openHelp, callbacks.close);
               }},
    SheetEntry{P::updater,
               [](AppModel& model, const SheetCallbacks& callbacks) -> QWidget* {
                   return new UpdateSheet(model, callbacks.close);
               }},
    SheetEntry{NamingSheet{},
               [](AppModel& model, const SheetCallbacks& callbacks) -> QWidget* {
                   const SavedRange range = *model.presentation().renamingRange();
                   auto commit = [model = &model, range](std::optional<std::string> name) {
                       model->scan().favourites().rename(range.range, std::move(name));
                   };
                   return new RenameRangeSheet(range, std::move(commit), callbacks.close);
               }},
};

const auto kSheetKinds = [] {
    std::array<SheetKind, kSheets.size()> kinds;
    std::transform(kSheets.begin(), kSheets.end(), kinds.begin(),
                   [](const SheetEntry& entry) { return entry.kind; });
    return kinds;
}();

} // namespace

std::span<const SheetKind> allSheets() {
    return kSheetKinds;
}

QWidget* makeSheetContent(const SheetKind& sheet, AppModel& model,
                          const SheetCallbacks& callbacks) {
    const auto entry = std::find_if(kSheets.begin(), kSheets.end(),
                                    [&sheet](const SheetEntry& e) { return e.kind == sheet; });
    return entry == kSheets.end() ? nullptr : entry->make(model, callbacks);
}

} // namespace quarry
