#pragma once

#include "app/platform/desktop_services.h"

#include <QTemporaryDir>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quarry::testing {

class FakeClipboard final : public Clipboard {
public:
    void setText(QString text) override { texts.push_back(text.toStdString()); }
    std::vector<std::string> texts;
};

// Answers each dialog with the next scripted answer (nothing: cancelled) and keeps the requests.
class FakeFileDialogs final : public FileDialogs {
public:
    std::optional<std::filesystem::path> chooseFileToOpen(const OpenRequest& request) override;
    std::optional<std::filesystem::path> chooseFileToSave(const SaveRequest& request) override;

    std::deque<std::optional<std::filesystem::path>> answers;
    // Runs while a dialog is up, before it answers: what the user does meanwhile.
    std::function<void()> whileShown;
    std::vector<OpenRequest> openRequests;
    std::vector<SaveRequest> saveRequests;

private:
    std::optional<std::filesystem::path> nextAnswer();
};

class FakeAlerts final : public AlertPresenter {
public:
    void present(const std::string& title, const std::string& message) override {
        shown.emplace_back(title, message);
    }
    std::vector<std::pair<std::string, std::string>> shown;
};

// Knows the schemes (and, for file URLs, the extensions) that have an application, and keeps
// what it opened.
class FakeOpener final : public SystemOpener {
public:
    bool hasApplication(const QUrl& url) override;
    bool open(const QUrl& url) override;
    bool hasTerminal() override { return terminal; }
    bool runInTerminal(const std::filesystem::path& script) override;

    std::set<std::string> schemes{"http", "https", "vnc", "smb", "afp"};
    std::set<std::string> fileExtensions;
    bool terminal = true;
    bool opens = true; // what open() and runInTerminal() report
    std::vector<std::string> opened;
    std::vector<std::filesystem::path> terminalScripts;
};

// The four fakes and a fresh cache folder.
class FakeDesktop {
    // First, so that it exists before cacheDir is named after it.
    std::shared_ptr<QTemporaryDir> m_dir = std::make_shared<QTemporaryDir>();

public:
    FakeDesktop();
    DesktopServices services() const;

    std::shared_ptr<FakeClipboard> clipboard = std::make_shared<FakeClipboard>();
    std::shared_ptr<FakeFileDialogs> dialogs = std::make_shared<FakeFileDialogs>();
    std::shared_ptr<FakeAlerts> alerts = std::make_shared<FakeAlerts>();
    std::shared_ptr<FakeOpener> opener = std::make_shared<FakeOpener>();
    std::filesystem::path cacheDir;
};

} // namespace quarry::testing
