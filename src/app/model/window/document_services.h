#pragma once

#include "app/platform/clock.h"
#include "app/platform/desktop_services.h"

#include <functional>
#include <memory>

namespace quarry {

class ScanController;
class SheetInputs;
class StatusLine;
class WindowPresentation;

// What the window's files act on; all outlive them.
struct DocumentServices {
    ScanController& scan;
    WindowPresentation& presentation;
    StatusLine& status;
    const SheetInputs& inputs;
    const DesktopServices& desktop;
    std::shared_ptr<Clock> clock;
    // Copies what Bonjour knows into the hosts of an opened scan.
    std::function<void()> syncBonjour;
};

} // namespace quarry
