#include "app/views/desktop/desktop_platform.h"

#include "app/platform/terminal_command.h"
#include "app/views/controls/alert_box.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

#include <map>

namespace quarry {

namespace {

class SystemClipboard final : public Clipboard {
public:
    void setText(QString text) override {
        auto* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text, QClipboard::Clipboard);
    }
};

// "Saved scans (*.quarrydoc *.json)", ... joined the way QFileDialog reads them.
QString nameFilters(const std::vector<FileDialogs::FileType>& types) {
    QStringList filters;
    for (const auto& type : types) {
        QStringList patterns;
        for (const auto& extension : type.extensions) {
            patterns << "*." + QString::fromStdString(extension);
        }
        filters << QString::fromStdString(type.name) + " (" + patterns.join(' ') + ")";
    }
    return filters.join(";;");
}

std::optional<std::filesystem::path> chosenPath(const QString& file) {
    if (file.isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(file.toStdString());
}

// Each kind of file starts where the user last chose one of its kind during this run, else in
// the home folder: never in the program's working folder, which the user did not choose.
class QtFileDialogs final : public FileDialogs {
public:
    std::optional<std::filesystem::path> chooseFileToOpen(const OpenRequest& request) override {
        return remembered(request.kind,
                          QFileDialog::getOpenFileName(
                              QApplication::activeWindow(), QString::fromStdString(request.message),
                              startFolder(request.kind), nameFilters(request.types)));
    }
    std::optional<std::filesystem::path> chooseFileToSave(const SaveRequest& request) override {
        const QString proposed =
            QDir(startFolder(request.kind)).filePath(QString::fromStdString(request.proposedName));
        return remembered(request.kind,
                          QFileDialog::getSaveFileName(QApplication::activeWindow(),
                                                       QString::fromStdString(request.message),
                                                       proposed, nameFilters(request.types)));
    }

private:
    QString startFolder(Kind kind) const {
        const auto found = m_lastFolders.find(kind);
        return found != m_lastFolders.end() ? found->second : QDir::homePath();
    }
    std::optional<std::filesystem::path> remembered(Kind kind, const QString& file) {
        if (!file.isEmpty()) {
            m_lastFolders[kind] = QFileInfo(file).absolutePath();
        }
        return chosenPath(file);
    }

    std::map<Kind, QString> m_lastFolders;
};

class MessageBoxAlerts final : public AlertPresenter {
public:
    void present(const std::string& title, const std::string& message) override {
        auto* box = AlertBox::make(QString::fromStdString(title), QString::fromStdString(message),
                                   QApplication::activeWindow());
        if (box->parentWidget()) {
            box->setWindowModality(Qt::WindowModal);
            box->open();
        } else {
            box->exec();
        }
    }
};

// The first line xdg-mime prints, or nothing when it fails or is missing.
QString xdgMime(const QStringList& arguments) {
    QProcess process;
    process.start("xdg-mime", arguments);
    if (!process.waitForFinished(2000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).section('\n', 0, 0).trimmed();
}

class DesktopOpener final : public SystemOpener {
public:
    bool hasApplication(const QUrl& url) override {
        if (QStandardPaths::findExecutable("xdg-mime").isEmpty()) {
            // Without xdg-utils there is no desktop to ask, and none of its xdg-open to hand
            // the URL to: an attempt could only fail, which would read as a faulty
            // application rather than a missing one.
            return !QStandardPaths::findExecutable("xdg-open").isEmpty();
        }
        if (url.isLocalFile()) {
            const auto type = xdgMime({"query", "filetype", url.toLocalFile()});
            return !type.isEmpty() && !xdgMime({"query", "default", type}).isEmpty();
        }
        return !xdgMime({"query", "default", "x-scheme-handler/" + url.scheme()}).isEmpty();
    }

    bool open(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    bool hasTerminal() override { return terminalFor("/").has_value(); }

    bool runInTerminal(const std::filesystem::path& script) override {
        const auto command = terminalFor(script);
        if (!command) {
            return false;
        }
        QStringList arguments;
        for (const auto& argument : command->arguments) {
            arguments << QString::fromStdString(argument);
        }
        return QProcess::startDetached(QString::fromStdString(command->program.string()),
                                       arguments);
    }

private:
    static std::optional<TerminalCommand> terminalFor(const std::filesystem::path& script) {
        return TerminalCommand::forScript(
            script, Localization::processEnvironment(),
            [](const std::string& name) -> std::optional<std::filesystem::path> {
                const auto found = QStandardPaths::findExecutable(QString::fromStdString(name));
                if (found.isEmpty()) {
                    return std::nullopt;
                }
                return std::filesystem::path(found.toStdString());
            });
    }
};

} // namespace

DesktopServices desktopPlatform() {
    DesktopServices services;
    services.clipboard = std::make_shared<SystemClipboard>();
    services.fileDialogs = std::make_shared<QtFileDialogs>();
    services.alerts = std::make_shared<MessageBoxAlerts>();
    services.opener = std::make_shared<DesktopOpener>();
    return services;
}

} // namespace quarry
