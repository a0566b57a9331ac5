#pragma once

#include "app/platform/desktop_services.h"

namespace quarry {

// The desktop behind the application model's seams: the system clipboard, Qt's file dialogs,
// message boxes over the active window, and the desktop's handlers for URLs, files and the
// terminal. Needs a QApplication.
DesktopServices desktopPlatform();

} // namespace quarry
