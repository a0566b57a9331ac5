// `--self-test` and `--snapshot` as the user starts them: whole processes, with a preferences
// file of their own that must neither change nor matter.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

QColor rgb(int r, int g, int b) {
    return QColor(r, g, b);
}
// The window's and the sheets' backgrounds, and the dot of an answering device.
const QColor background = rgb(17, 19, 23);
const QColor panel = rgb(22, 25, 30);
const QColor alive = rgb(158, 206, 106);

// Settings that would change every picture and fail the self-test if they were read, the
// language included: the other one than the test's.
QByteArray userPreferences(const QString& language) {
    const QString stored = language == "fr" ? "en" : "fr";
    return QStringLiteral(R"({
  "net.tallowfen.quarrymap.language": "%1",
  "quarrymap.showDead": true,
  "quarrymap.sidebar": false,
  "quarrymap.inspector": false,
  "quarrymap.labels": {"f0:18:98:4c:2a:7d": "Mine"}
}
)")
        .arg(stored)
        .toUtf8();
}

class HeadlessModes : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        QDir(m_home.path()).mkpath(".config/quarrymap");
        QFile file(preferencesPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(userPreferences(language()));
    }
    void TearDown() override {
        QFile file(preferencesPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), userPreferences(language())) << "the user's preferences changed";
        EXPECT_EQ(QDir(m_home.path() + "/.config/quarrymap").entryList(QDir::Files),
                  QStringList{"preferences.json"});
    }

    QString preferencesPath() const {
        return m_home.path() + "/.config/quarrymap/preferences.json";
    }
    QString home() const { return m_home.path(); }
    QString language() const { return GetParam(); }

    // With `--lang` and the test's language unless `systemLanguage`, which gives the test's
    // language as the system's choice instead.
    Outcome run(QStringList arguments, bool systemLanguage = false) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", m_home.path());
        environment.insert("XDG_CONFIG_HOME", m_home.path() + "/.config");
        environment.remove("QT_QPA_PLATFORM");
        environment.remove("DISPLAY");
        environment.remove("KETTLE_LANG");
        environment.remove("LC_ALL");
        environment.remove("LC_MESSAGES");
        environment.insert("LANGUAGE", language());
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(m_home.path());
        if (!systemLanguage) {
            arguments << "--lang" << language();
        }
        process.start(QUARRYMAP_BINARY, arguments);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // The picture of `view`, checked line by line; kept where people look at pictures unless
    // it is only a repeat.
    QImage snapshot(const QString& view, QSize size, bool keep = true) const {
        const QString folder = keep ? QStringLiteral(QUARRYMAP_SNAPSHOT_DIR) : m_home.path();
        const QString path = QStringLiteral("%1/headless_%2_%3.png").arg(folder, view, language());
        QFile::remove(path);
        const Outcome outcome = run({"--snapshot", path, "--view", view});
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        const auto bytes = QFileInfo(path).size();
        EXPECT_EQ(outcome.out, QStringLiteral("Snapshot written to %1 (%2 bytes)\n")
                                   .arg(QDir::cleanPath(path))
                                   .arg(bytes));
        QImage image(path);
        EXPECT_EQ(image.size(), size) << view.toStdString();
        return image;
    }

private:
    QTemporaryDir m_home;
};

int countOf(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
        }
    }
    return count;
}

TEST_P(HeadlessModes, SelfTestPassesWhateverTheUserStored) {
    const Outcome outcome = run({"--self-test"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(outcome.out, "SELF-TEST PASSED\n");
    EXPECT_FALSE(outcome.err.contains("SELF-TEST")) << outcome.err.toStdString();
}

TEST_P(HeadlessModes, MainWindowPicturesShowTheDemoScanOrTheEmptyState) {
    const QImage results = snapshot("results", {1340, 780});
    const QImage welcome = snapshot("welcome", {1340, 780});
    ASSERT_FALSE(results.isNull());
    ASSERT_FALSE(welcome.isNull());
    // The window's background around the regions; answering devices only in the results.
    EXPECT_GT(countOf(results, background), 1340 * 780 / 10);
    EXPECT_GT(countOf(welcome, background), 1340 * 780 / 10);
    EXPECT_GT(countOf(results, alive), 12);
    EXPECT_EQ(countOf(welcome, alive), 0);

    // Another letter case, or an unknown name, is the results picture again.
    for (const char* name : {"Results", "demo"}) {
        const QImage again = snapshot(name, {1340, 780}, /*keep=*/false);
        EXPECT_EQ(again, results) << name;
    }
}

TEST_P(HeadlessModes, SheetPicturesAreFramedOnThePanel) {
    const std::map<QString, QSize> sheets = {
        {"about", {640, 470}}, {"help", {780, 540}}, {"shortcuts", {900, 420}}};
    for (const auto& [view, size] : sheets) {
        const QImage image = snapshot(view, size);
        ASSERT_FALSE(image.isNull()) << view.toStdString();
        EXPECT_GT(countOf(image, panel), size.width() * size.height() / 4) << view.toStdString();
    }
}

TEST_P(HeadlessModes, LanguageComesFromTheLaunchNeverFromTheStoredChoice) {
    const QImage chosen = snapshot("welcome", {1340, 780}, /*keep=*/false);
    const QString path = home() + "/system.png";
    const Outcome outcome = run({"--snapshot", path, "--view", "welcome"}, /*systemLanguage=*/true);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_EQ(QImage(path), chosen);
}

TEST_P(HeadlessModes, OutputPathExpandsTheHomeAndMakesItsFolders) {
    const Outcome outcome = run({"--snapshot", "~/pics/deeper/a.png", "--view", "welcome"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    const QString written = home() + "/pics/deeper/a.png";
    EXPECT_TRUE(outcome.out.startsWith("Snapshot written to " + QDir::cleanPath(written) + " ("))
        << outcome.out.toStdString();
    EXPECT_EQ(QImage(written).size(), QSize(1340, 780));
}

TEST_P(HeadlessModes, UnwritablePathIsAnErrorAndLeavesNoFile) {
    QFile blocker(home() + "/file");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    for (const QString& path : {home() + "/file/a.png", home() + "/file/sub/a.png"}) {
        const Outcome outcome = run({"--snapshot", path, "--view", "welcome"});
        EXPECT_EQ(outcome.exitCode, 1) << path.toStdString();
        // Qt may say something of its own first.
        const QString lastLine = outcome.err.trimmed().split('\n').last();
        EXPECT_TRUE(lastLine.startsWith("snapshot error: " + path + ": "))
            << lastLine.toStdString();
        EXPECT_TRUE(outcome.out.isEmpty());
        EXPECT_FALSE(QFile::exists(path));
    }
    EXPECT_EQ(QDir(home()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"file"});
}

INSTANTIATE_TEST_SUITE_P(Languages, HeadlessModes, ::testing::Values("fr", "en"));

} // namespace
