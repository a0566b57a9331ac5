#pragma once

#include "app/model/app_model.h"

#include <functional>
#include <span>
#include <variant>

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

// The favourite naming sheet, raised by the range being named rather than by a flag.
struct NamingSheet {
    friend bool operator==(NamingSheet, NamingSheet) = default;
};

// A sheet of the window: the model flag that raises it, or the favourite naming sheet.
using SheetKind = std::variant<Presentation, NamingSheet>;

// Every sheet, in the order pending ones open. The flags not listed raise popovers.
std::span<const SheetKind> allSheets();

// The content of `sheet`, made afresh each time it opens and at each change of language; nothing
// for a flag that raises no sheet. The dialog around it sizes itself to the content.
QWidget* makeSheetContent(const SheetKind& sheet, AppModel& model, const SheetCallbacks& callbacks);

} // namespace quarry
