// The desktop's answer to "can anything open this URL?" on machines with and without
// xdg-utils, through scripts standing in for the tools on PATH; the file dialogs, answered as a
// user would, and the folders they start in.
#include "app/views/desktop/desktop_platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace quarry {
namespace {

class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const QByteArray& value)
        : m_name(name), m_saved(qgetenv(name)) {
        qputenv(name, value);
    }
    ~EnvironmentGuard() { qputenv(m_name, m_saved); }

private:
    const char* m_name;
    QByteArray m_saved;
};

class PathGuard : public EnvironmentGuard {
public:
    explicit PathGuard(const QByteArray& path) : EnvironmentGuard("PATH", path) {}
};

// Answers the next file dialog once it shows: notes the folder it starts in and the file it
// proposes, then chooses `file`, or cancels when it is empty.
class DialogAnswer {
public:
    explicit DialogAnswer(QString file) : m_file(std::move(file)) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { answerShownDialog(); });
        m_poll.start(0);
    }
    QString startFolder;
    QString proposed;
    QPointer<QFileDialog> shown;

private:
    void answerShownDialog() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (!dialog || !dialog->isVisible()) {
                continue;
            }
            m_poll.stop();
            shown = dialog;
            startFolder = dialog->directory().absolutePath();
            proposed = dialog->selectedFiles().value(0);
            if (m_file.isEmpty()) {
                dialog->reject();
            } else {
                dialog->selectFile(m_file);
                QMetaObject::invokeMethod(dialog, "accept"); // protected in QFileDialog
            }
            return;
        }
    }

    QString m_file;
    QTimer m_poll;
};

void writeTool(const QTemporaryDir& folder, const QString& name, const QByteArray& body) {
    QFile file(folder.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

TEST(DesktopOpenerTest, AnApplicationOnlyWhereTheDesktopNamesOne) {
    struct Case {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> tools;
        bool expected;
    };
    const std::vector<Case> cases{
        {"no xdg-utils at all", {}, false},
        {"a default handler", {{"xdg-mime", "echo firefox-esr.desktop\n"}, {"xdg-open", ""}}, true},
        {"no default handler", {{"xdg-mime", "exit 0\n"}, {"xdg-open", ""}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        for (const auto& [tool, body] : c.tools) {
            writeTool(folder, tool, body);
        }
        const PathGuard path(QFile::encodeName(folder.path()));
        EXPECT_EQ(desktopPlatform().opener->hasApplication(QUrl("http://127.0.0.1/")), c.expected);
    }
}

// Each kind of file starts in the folder where the last of its kind was chosen, else in the home
// folder, never in the working folder; a cancelled dialog changes nothing.
TEST(QtFileDialogsTest, EachKindStartsWhereTheUserLastChoseOne) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const EnvironmentGuard homeGuard("HOME", QFile::encodeName(home.path()));
    const QString homeFolder = QDir(home.path()).absolutePath();
    const auto folder = [&](const QString& name) {
        QDir(homeFolder).mkpath(name);
        return QDir(homeFolder).filePath(name);
    };
    const auto existing = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    };
    const QString scans = folder("scans");
    const QString lists = folder("lists");
    const QString saved = folder("saved");
    const QString scan = existing(scans + "/a.quarrydoc");
    const QString list = existing(lists + "/b.txt");

    using Kind = FileDialogs::Kind;
    const auto dialogs = desktopPlatform().fileDialogs;
    const FileDialogs::FileType savedScans{"Saved scans", {"quarrydoc"}};
    struct Step {
        const char* name;
        Kind kind;
        bool save;
        QString answer; // empty: cancelled
        QString expectedStart;
    };
    const Step steps[] = {
        {"a first saved scan starts at home", Kind::savedScan, false, scan, homeFolder},
        {"the next starts where it was", Kind::savedScan, false, {}, scans},
        {"a cancelled one left it there", Kind::savedScan, true, saved + "/c.quarrydoc", scans},
        {"a save in another folder moved it", Kind::savedScan, false, {}, saved},
        {"a target list has its own", Kind::targetList, false, list, homeFolder},
        {"an export has its own", Kind::exportFile, true, {}, homeFolder},
        {"the target list's is kept", Kind::targetList, false, {}, lists},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        DialogAnswer answer(step.answer);
        const auto chosen =
            step.save ? dialogs->chooseFileToSave({step.kind, "", {savedScans}, "new.quarrydoc"})
                      : dialogs->chooseFileToOpen({step.kind, "", {savedScans}});
        EXPECT_EQ(answer.startFolder, step.expectedStart);
        if (step.save) {
            EXPECT_EQ(answer.proposed, step.expectedStart + "/new.quarrydoc");
        }
        if (step.answer.isEmpty()) {
            EXPECT_FALSE(chosen);
        } else {
            ASSERT_TRUE(chosen);
            EXPECT_EQ(QString::fromStdString(chosen->string()), step.answer);
        }
    }
}

// Qt's dialog writes its state to disk, synced, and waits for its file-information thread as it
// goes: a closed dialog is kept for the next choice of its kind, and its close writes nothing.
TEST(QtFileDialogsTest, AClosedDialogIsKeptAndWritesNothing) {
    const QFileInfo state(QSettings(QSettings::UserScope, "QtProject").fileName());
    const bool existed = state.exists();
    const QDateTime written = existed ? state.lastModified() : QDateTime();
    const auto dialogs = desktopPlatform().fileDialogs;
    const FileDialogs::FileType savedScans{"Saved scans", {"quarrydoc"}};
    std::vector<QPointer<QFileDialog>> shown;
    for (const bool save : {false, true, false, true}) {
        SCOPED_TRACE(save ? "save" : "open");
        DialogAnswer answer({});
        if (save) {
            EXPECT_FALSE(dialogs->chooseFileToSave(
                {FileDialogs::Kind::savedScan, "", {savedScans}, "new.quarrydoc"}));
        } else {
            EXPECT_FALSE(
                dialogs->chooseFileToOpen({FileDialogs::Kind::savedScan, "", {savedScans}}));
        }
        ASSERT_TRUE(answer.shown);
        shown.push_back(answer.shown);
    }
    EXPECT_EQ(shown[2], shown[0]);
    EXPECT_EQ(shown[3], shown[1]);
    EXPECT_NE(shown[0], shown[1]);
    QFileInfo after(state.filePath());
    EXPECT_EQ(after.exists(), existed);
    if (existed && after.exists()) {
        EXPECT_EQ(after.lastModified(), written);
    }
}

} // namespace
} // namespace quarry
