#pragma once

#include "app/platform/alert_presenter.h"
#include "app/platform/clipboard.h"
#include "app/platform/file_dialogs.h"
#include "app/platform/system_opener.h"

#include <filesystem>
#include <memory>

namespace quarry {

// What the application model reaches of the desktop: the clipboard, file dialogs, alerts, the
// system's handlers, and the folder where connection scripts and Remote Desktop files go.
struct DesktopServices {
    std::shared_ptr<Clipboard> clipboard = Clipboard::none();
    std::shared_ptr<FileDialogs> fileDialogs = FileDialogs::none();
    std::shared_ptr<AlertPresenter> alerts = AlertPresenter::none();
    std::shared_ptr<SystemOpener> opener = SystemOpener::none();
    // ~/.cache/Quarrymap ($XDG_CACHE_HOME/Quarrymap when set).
    std::filesystem::path cacheDir = userCacheDir();

    static std::filesystem::path userCacheDir();
};

} // namespace quarry
