#include "app/views/desktop/desktop_platform.h"

#include "app/platform/terminal_command.h"
#include "app/views/controls/alert_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <map>
#include <utility>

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

// A file dialog's name field shows its completions again once the folder it names has loaded,
// even after the dialog has closed: left over nothing, they would hold the keys, and the dialog
// deleted under them at quit takes the program down. Completions shown while their dialog is
// closed go at the next turn.
class ClosedDialogCompletions final : public QObject {
public:
    static void follow(QFileDialog& dialog, QWidget& completions) {
        QObject* watch = dialog.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly);
        if (!watch) {
            watch = new ClosedDialogCompletions(dialog);
        }
        completions.removeEventFilter(watch);
        completions.installEventFilter(watch);
        if (completions.isVisible()) {
            completions.hide();
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !m_dialog.isVisible()) {
            QMetaObject::invokeMethod(static_cast<QWidget*>(watched), &QWidget::hide,
                                      Qt::QueuedConnection);
        }
        return false;
    }

private:
    static constexpr const char* kName = "closedDialogCompletions";

    explicit ClosedDialogCompletions(QFileDialog& dialog) : QObject(&dialog), m_dialog(dialog) {
        setObjectName(QString::fromLatin1(kName));
    }

    QFileDialog& m_dialog;
};

// Each kind of file starts where the user last chose one of its kind during this run, else in
// the home folder: never in the program's working folder, which the user did not choose.
//
// Qt's dialog saves its state with a synced write and waits for its file-information thread when
// it is destroyed, which held the window's thread for tens of milliseconds at every close. One
// dialog of each kind and purpose is kept, hidden between uses, until the application quits (its
// state is saved then, for the next run), these dialogs go or the window it belongs to does.
class QtFileDialogs final : public FileDialogs {
public:
    QtFileDialogs() {
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &m_context,
                         [this] { dropDialogs(); });
    }
    ~QtFileDialogs() override { dropDialogs(); }

    std::optional<std::filesystem::path> chooseFileToOpen(const OpenRequest& request) override {
        QFileDialog& dialog = dialogFor(request.kind, QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        prepare(dialog, request.message, request.types);
        dialog.setDirectory(startFolder(request.kind));
        dialog.selectFile(QString());
        return remembered(request.kind, chosenFile(dialog));
    }
    std::optional<std::filesystem::path> chooseFileToSave(const SaveRequest& request) override {
        QFileDialog& dialog = dialogFor(request.kind, QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        prepare(dialog, request.message, request.types);
        dialog.setDirectory(startFolder(request.kind));
        dialog.selectFile(QString::fromStdString(request.proposedName));
        return remembered(request.kind, chosenFile(dialog));
    }

private:
    using Purpose = std::pair<Kind, QFileDialog::AcceptMode>;

    // The kept dialog, over the window now active.
    QFileDialog& dialogFor(Kind kind, QFileDialog::AcceptMode mode) {
        QWidget* window = QApplication::activeWindow();
        QPointer<QFileDialog>& dialog = m_dialogs[Purpose(kind, mode)];
        if (!dialog) {
            dialog = new QFileDialog(isKept(window) ? nullptr : window);
            dialog->setAcceptMode(mode);
        } else if (!isKept(window) && dialog->parentWidget() != window) {
            dialog->setParent(window, dialog->windowFlags());
        }
        return *dialog;
    }

    // A kept dialog may still count as the active window once closed: it is no window to
    // stand over.
    bool isKept(const QWidget* window) const {
        return std::any_of(m_dialogs.begin(), m_dialogs.end(),
                           [window](const auto& kept) { return kept.second == window; });
    }

    void dropDialogs() {
        for (auto& [purpose, dialog] : m_dialogs) {
            delete dialog.data();
        }
        m_dialogs.clear();
    }

    static void prepare(QFileDialog& dialog, const std::string& message,
                        const std::vector<FileType>& types) {
        dialog.setWindowTitle(QString::fromStdString(message));
        const QString filters = nameFilters(types);
        if (!filters.isEmpty()) {
            dialog.setNameFilter(filters);
        }
    }

    static QString chosenFile(QFileDialog& dialog) {
        const bool accepted = dialog.exec() == QDialog::Accepted;
        for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
            ClosedDialogCompletions::follow(dialog, *completer->popup());
        }
        return accepted ? dialog.selectedFiles().value(0) : QString();
    }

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
    std::map<Purpose, QPointer<QFileDialog>> m_dialogs;
    QObject m_context; // ends the connection to the application with these dialogs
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
