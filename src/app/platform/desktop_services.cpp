#include "app/platform/desktop_services.h"

#include <QStandardPaths>

namespace quarry {

namespace {

class NoClipboard final : public Clipboard {
public:
    void setText(QString) override {}
};

class NoFileDialogs final : public FileDialogs {
public:
    std::optional<std::filesystem::path> chooseFileToOpen(const OpenRequest&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> chooseFileToSave(const SaveRequest&) override {
        return std::nullopt;
    }
};

class NoAlerts final : public AlertPresenter {
public:
    void present(const std::string&, const std::string&) override {}
};

class NoOpener final : public SystemOpener {
public:
    bool hasApplication(const QUrl&) override { return false; }
    bool open(const QUrl&) override { return false; }
    bool hasTerminal() override { return false; }
    bool runInTerminal(const std::filesystem::path&) override { return false; }
};

} // namespace

void Clipboard::setText(const std::string& text) {
    setText(QString::fromStdString(text));
}

std::shared_ptr<Clipboard> Clipboard::none() {
    return std::make_shared<NoClipboard>();
}

std::shared_ptr<FileDialogs> FileDialogs::none() {
    return std::make_shared<NoFileDialogs>();
}

std::shared_ptr<AlertPresenter> AlertPresenter::none() {
    return std::make_shared<NoAlerts>();
}

std::shared_ptr<SystemOpener> SystemOpener::none() {
    return std::make_shared<NoOpener>();
}

std::filesystem::path DesktopServices::userCacheDir() {
    // The generic location is ~/.cache itself; the application's own would add folders.
    const auto base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    return std::filesystem::path(base.toStdString()) / "Quarrymap";
}

} // namespace quarry
