// `--self-test`, `--snapshot` and `--scan --output` as the user starts them: whole processes,
// with a preferences file of their own that must neither change nor matter.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
    // language as the system's choice instead; `extra` is added to the environment.
    Outcome run(QStringList arguments, bool systemLanguage = false,
                const std::vector<std::pair<QString, QString>>& extra = {}) const {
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
        for (const auto& [name, value] : extra) {
            environment.insert(name, value);
        }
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

// The CSV `text` without its round-trip times, which change from scan to scan.
QByteArray withoutRoundTrips(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    const qsizetype column = lines.front().split(',').indexOf("RTT (ms)");
    EXPECT_GE(column, 0) << text.toStdString();
    for (auto& line : lines) {
        QList<QByteArray> fields = line.split(',');
        if (column >= 0 && column < fields.size()) {
            fields.removeAt(column);
        }
        line = fields.join(',');
    }
    return lines.join('\n');
}

// A USB stick formatted FAT, or one mounted through FUSE: no unnamed files, and every mode
// change refused (vfat says EPERM, FUSE ENOSYS). The output is written all the same, as an
// ordinary folder gets it, with nothing left beside it.
TEST_P(HeadlessModes, AnOutputIsWrittenWhereTheFileSystemRefusesModeChanges) {
    const QStringList scan = {"--scan", "127.0.0.1", "--format", "csv", "--quiet", "--output"};
    QDir(home()).mkpath("disk");
    const Outcome plain = run(scan + QStringList{home() + "/disk/out.csv"});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    QFile expected(home() + "/disk/out.csv");
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    const QByteArray bytes = withoutRoundTrips(expected.readAll());
    ASSERT_TRUE(bytes.contains("127.0.0.1")) << bytes.toStdString();

    for (const int refusal : {EPERM, ENOSYS}) {
        const QString stick = home() + "/stick-" + QString::number(refusal);
        QDir(home()).mkpath(stick);
        const QString refusals = home() + "/refusals-" + QString::number(refusal);
        const Outcome outcome = run(scan + QStringList{stick + "/out.csv"}, false,
                                    {{"LD_PRELOAD", QUARRYMAP_FAT_LIKE_FILE_SYSTEM},
                                     {"QUARRYMAP_TEST_FCHMOD_ERRNO", QString::number(refusal)},
                                     {"QUARRYMAP_TEST_REFUSALS", refusals}});
        EXPECT_EQ(outcome.exitCode, 0) << refusal << ": " << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.isEmpty()) << refusal << ": " << outcome.err.toStdString();
        QFile written(stick + "/out.csv");
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << refusal;
        EXPECT_EQ(withoutRoundTrips(written.readAll()), bytes) << refusal;
        EXPECT_EQ(QDir(stick).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"out.csv"})
            << refusal;
        // Both refusals were met: the write went the named way and its mode change failed.
        QFile log(refusals);
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << "the preloaded library refused nothing";
        const QList<QByteArray> met = log.readAll().split('\n');
        EXPECT_TRUE(met.contains("O_TMPFILE")) << refusal;
        EXPECT_TRUE(met.contains("fchmod")) << refusal;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, HeadlessModes, ::testing::Values("fr", "en"));

} // namespace
