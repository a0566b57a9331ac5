// The executable's launch dispatch seen from outside: each mode's exit status and output.
// Nothing here opens a window or scans: the modes run end without either.
#include "app/updater/app_version.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace quarry {
namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// The program with `arguments`, no display, an empty configuration folder and no language from
// the environment.
Run runProgram(const QStringList& arguments) {
    QTemporaryDir config;
    auto environment = QProcessEnvironment::systemEnvironment();
    for (const auto* key : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "KETTLE_LANG"}) {
        environment.remove(key);
    }
    environment.insert("XDG_CONFIG_HOME", config.path());
    environment.insert("LANG", "C.UTF-8");
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUARRYMAP_BINARY), arguments);
    Run run;
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

const QString versionLine = QString::fromStdString(AppVersion::current().line()) + "\n";

TEST(LaunchProcess, VersionWinsOverEveryOtherMode) {
    for (const QStringList& arguments : {QStringList{"--version"},
                                         {"--self-test", "-v"},
                                         {"--scan", "10.0.0.1", "--version"},
                                         {"doc.quarrydoc", "--version"}}) {
        const auto run = runProgram(arguments);
        EXPECT_EQ(run.exitCode, 0) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.out, versionLine) << arguments.join(' ').toStdString();
    }
}

TEST(LaunchProcess, ScanGetsOnlyTheArgumentsAfterIt) {
    // Arguments before "--scan" belong to nobody: "--snapshot" and its path are not passed on,
    // so the scan's own error is about the one option after it.
    const auto run = runProgram({"--snapshot", "a.png", "--scan", "--bogus"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.contains("--bogus")) << run.err.toStdString();
    EXPECT_FALSE(run.err.contains("a.png")) << run.err.toStdString();

    const auto last = runProgram({"--lang", "en", "--scan"});
    EXPECT_EQ(last.exitCode, 1);
    EXPECT_TRUE(last.err.contains("Quarrymap --scan <range> [options]")) << last.err.toStdString();
}

TEST(LaunchProcess, WithoutADisplayTheWindowSaysHowToScanInOneLine) {
    struct Case {
        QStringList arguments;
        const char* expected;
    };
    for (const auto& c : {Case{{"--lang", "en"}, "the window needs a graphical session"},
                          Case{{"--lang", "fr", "scan.quarrydoc"}, "session graphique"}}) {
        const auto run = runProgram(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(c.expected)) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("quarrymap --scan")) << run.err.toStdString();
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
    }
}

} // namespace
} // namespace quarry
