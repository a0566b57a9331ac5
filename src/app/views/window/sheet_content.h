#pragma once

#include "app/model/app_model.h"

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace quarry {

// What a sheet may call besides the model: `close` clears the sheet's own flag; the hops close
// nothing themselves and raise the next sheet's flag on the next turn of the event loop, so a
// sheet calls `close` first and the next one opens once it has gone.
struct SheetCallbacks {
    std::function<void()> close;
    std::function<void()> openShortcuts; // the user guide's shortcuts button
    std::function<void()> openHelp;      // the About sheet's guide button
};

// The content of the sheet presented while `which` is set (about, updater, help, shortcuts,
// export, port scan), made afresh each time it opens and at each change of language. A sheet's
// own widget plugs in here; until it exists the sheet shows a placeholder with a Close button.
// The dialog around it sizes itself to the content.
QWidget* makeSheetContent(AppModel::Presentation which, AppModel& model,
                          const SheetCallbacks& callbacks);

// The favourite naming sheet for `range`; `onCommit` receives the new name (nothing clears it).
QWidget* makeRenameRangeSheet(AppModel& model, const SavedRange& range,
                              std::function<void(std::optional<std::string>)> onCommit,
                              const SheetCallbacks& callbacks);

} // namespace quarry
