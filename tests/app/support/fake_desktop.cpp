#include "fake_desktop.h"

#include <QFileInfo>

namespace quarry::testing {

std::optional<std::filesystem::path> FakeFileDialogs::nextAnswer() {
    if (answers.empty()) {
        return std::nullopt;
    }
    auto answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<std::filesystem::path> FakeFileDialogs::chooseFileToOpen(const OpenRequest& request) {
    openRequests.push_back(request);
    if (whileShown) {
        whileShown();
    }
    return nextAnswer();
}

std::optional<std::filesystem::path> FakeFileDialogs::chooseFileToSave(const SaveRequest& request) {
    saveRequests.push_back(request);
    return nextAnswer();
}

bool FakeOpener::hasApplication(const QUrl& url) {
    if (url.isLocalFile()) {
        return fileExtensions.contains(QFileInfo(url.toLocalFile()).suffix().toStdString());
    }
    return schemes.contains(url.scheme().toStdString());
}

bool FakeOpener::open(const QUrl& url) {
    opened.push_back(url.toString().toStdString());
    return opens;
}

bool FakeOpener::runInTerminal(const std::filesystem::path& script) {
    terminalScripts.push_back(script);
    return opens;
}

FakeDesktop::FakeDesktop()
    : cacheDir(std::filesystem::path(m_dir->path().toStdString()) / "cache") {}

DesktopServices FakeDesktop::services() const {
    DesktopServices services;
    services.clipboard = clipboard;
    services.fileDialogs = dialogs;
    services.alerts = alerts;
    services.opener = opener;
    services.cacheDir = cacheDir;
    return services;
}

} // namespace quarry::testing
