#include "app/views/offscreen/snapshot_views.h"

#include "app/views/sheets/about_sheet.h"
#include "app/views/sheets/help_manual_sheet.h"
#include "app/views/sheets/shortcuts_sheet.h"
#include "app/views/window/content_view.h"
#include "app/views/window/menu_commands.h"

#include <QVBoxLayout>
#include <QWidget>

namespace quarry {
namespace {

// The main window's content without the window around it: the commands it calls live here,
// as the window holds them.
std::unique_ptr<QWidget> windowContent(AppModel& model) {
    auto holder = std::make_unique<QWidget>();
    auto* commands = new MenuCommands(model, holder.get());
    auto* layout = new QVBoxLayout(holder.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new ContentView(model, *commands));
    return holder;
}

} // namespace

using View = OffscreenSnapshot::View;

std::unique_ptr<QWidget> makeSnapshotView(View view, AppModel& model) {
    switch (view) {
    case View::welcome:
    case View::results:
        return windowContent(model);
    case View::about:
        return std::make_unique<AboutSheet>(
            model, [] {}, [] {});
    case View::help:
        return std::make_unique<HelpManualSheet>([] {}, [] {}, HelpSection::quickStart);
    case View::shortcuts:
        return std::make_unique<ShortcutsSheet>([] {});
    }
    return nullptr;
}

std::string missingViewName(View view) {
    switch (view) {
    case View::welcome:
    case View::results:
        return "main window";
    case View::about:
        return "About sheet";
    case View::help:
        return "user guide";
    case View::shortcuts:
        return "keyboard-shortcuts sheet";
    }
    return {};
}

} // namespace quarry
