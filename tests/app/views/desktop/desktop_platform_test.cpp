// The desktop's answer to "can anything open this URL?" on machines with and without
// xdg-utils, through scripts standing in for the tools on PATH.
#include "app/views/desktop/desktop_platform.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace quarry {
namespace {

class PathGuard {
public:
    explicit PathGuard(const QByteArray& path) : m_saved(qgetenv("PATH")) { qputenv("PATH", path); }
    ~PathGuard() { qputenv("PATH", m_saved); }

private:
    QByteArray m_saved;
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

} // namespace
} // namespace quarry
