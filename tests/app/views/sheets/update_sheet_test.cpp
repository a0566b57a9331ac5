// The update sheet in every state of the updater: texts, buttons, keys, the radar, the
// launch-check setting, and a picture of each state.
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "app/updater/kettle_updater.h"
#include "app/views/controls/radar_view.h"
#include "app/views/controls/text_button.h"
#include "app/views/sheets/app_emblem.h"
#include "app/views/sheets/update_sheet.h"
#include "app/views/theme_color.h"
#include "sheet_fixture.h"
#include "support/view_snapshot.h"

namespace quarry::testing {
namespace {

using Kind = UpdaterState::Kind;

ReleaseInfo release(std::optional<std::int64_t> build, std::string notesFR, std::string notesEN) {
    ReleaseInfo info;
    info.version = "2.1.0";
    info.build = build;
    info.downloadURL = QUrl("https://example.invalid/Quarrymap-2.1.0.zip");
    info.notesFR = std::move(notesFR);
    info.notesEN = std::move(notesEN);
    return info;
}

QStringList texts(const QWidget* area) {
    QStringList out;
    for (const auto* label : area->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            out << label->text();
        }
    }
    return out;
}

struct ButtonLook {
    QString text;
    bool enabled;
};

std::vector<ButtonLook> buttons(const UpdateSheet& sheet) {
    std::vector<ButtonLook> out;
    for (auto* button : sheet.buttonArea()->findChildren<QAbstractButton*>()) {
        out.push_back({button->text(), button->isEnabled()});
    }
    return out;
}

class UpdateSheetTest : public SheetTest {
protected:
    int closes = 0;
};

TEST_F(UpdateSheetTest, EachStateShowsItsTextsButtonsAndRadar) {
    struct Case {
        UpdaterState state;
        QStringList shown;
        std::vector<std::pair<QString, bool>> buttons;
        bool radar;
    };
    const Case cases[] = {
        {UpdaterState::idle(),
         {"Ready to check for available updates."},
         {{"Check Again", true}, {"OK", true}},
         false},
        {UpdaterState::checking(), {"Checking for updates…"}, {{"Close", true}}, true},
        {UpdaterState::upToDate("1.4.2"),
         {"Quarrymap is up to date (v1.4.2).", "You are running the latest available version."},
         {{"Check Again", true}, {"OK", true}},
         false},
        {UpdaterState::updateAvailable(release(12, "", "Faster sweeps.")),
         {"New version available: v2.1.0", "(12)", "Release Notes", "Faster sweeps."},
         {{"Later", true}, {"Release Page…", true}},
         false},
        {UpdaterState::finishingCleanUp(),
         {"Finishing the clean-up of an earlier update…"},
         {{"Close", false}},
         true},
        {UpdaterState::downloading(0.85), {"Downloading update…", "85%"}, {{"Close", false}}, true},
        {UpdaterState::installing(),
         {"Verifying signature and installing…"},
         {{"Close", false}},
         true},
        {UpdaterState::failed("<b>HTTP 404</b>"),
         {"Update check or installation failed", "<b>HTTP 404</b>"},
         {{"Close", true}, {"Retry", true}},
         false},
    };
    UpdateSheet sheet(model(), [this] { ++closes; });
    for (const auto& c : cases) {
        sheet.render(c.state);
        const QStringList shown = texts(sheet.statusArea());
        for (const auto& text : c.shown) {
            EXPECT_TRUE(shown.contains(text, Qt::CaseSensitive))
                << text.toStdString() << " in " << shown.join(" | ").toStdString();
        }
        const auto look = buttons(sheet);
        ASSERT_EQ(look.size(), c.buttons.size()) << shown.join(" | ").toStdString();
        for (std::size_t i = 0; i < look.size(); ++i) {
            EXPECT_EQ(look[i].text, c.buttons[i].first);
            EXPECT_EQ(look[i].enabled, c.buttons[i].second) << look[i].text.toStdString();
        }
        EXPECT_EQ(sheet.emblem()->radar()->isActive(), c.radar) << shown.join(" | ").toStdString();
        // Outside text stays plain.
        for (const auto* label : sheet.statusArea()->findChildren<QLabel*>()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
}

TEST_F(UpdateSheetTest, ReleaseLineAndNotes) {
    UpdateSheet sheet(model(), {});
    sheet.render(UpdaterState::updateAvailable(release(std::nullopt, "", "")));
    EXPECT_FALSE(texts(sheet.statusArea()).contains("Release Notes")) << "no notes, no header";
    EXPECT_EQ(sheet.statusArea()->findChild<QScrollArea*>(), nullptr);
    EXPECT_FALSE(texts(sheet.statusArea()).contains("()"));

    sheet.render(UpdaterState::updateAvailable(release(std::nullopt, "Plus rapide.", "")));
    EXPECT_TRUE(texts(sheet.statusArea()).contains("Plus rapide.")) << "the other language";
    auto* box = sheet.statusArea()->findChild<QScrollArea*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->height(), 80) << "short notes still get 80 points";

    std::string longNotes;
    for (int i = 0; i < 40; ++i) {
        longNotes += "Line " + std::to_string(i) + " of the notes.\n";
    }
    sheet.render(UpdaterState::updateAvailable(release(3, "", longNotes)));
    box = sheet.statusArea()->findChild<QScrollArea*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->height(), 160) << "long notes scroll inside 160 points";
}

TEST_F(UpdateSheetTest, PercentagesRoundHalvesUpAndAreNotClamped) {
    const std::pair<double, const char*> cases[] = {
        {0.1, "10%"}, {0.85, "85%"}, {1.0, "100%"}, {0.125, "13%"}, {0.124, "12%"}, {1.2, "120%"},
    };
    for (const auto& [fraction, text] : cases) {
        EXPECT_EQ(UpdateSheet::percentText(fraction), text) << fraction;
    }
    UpdateSheet sheet(model(), {});
    sheet.render(UpdaterState::downloading(1.2));
    auto* bar = sheet.statusArea()->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the bar is clamped";
}

TEST_F(UpdateSheetTest, KeysFollowTheState_NothingDismissesAnInstallation) {
    UpdateSheet sheet(model(), [this] { ++closes; });
    sheet.show();
    sheet.render(UpdaterState::upToDate("1.0"));
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(closes, 1) << "OK is the default";

    sheet.render(UpdaterState::checking());
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_EQ(closes, 1) << "no default while checking";
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_EQ(closes, 2) << "Close is the cancel button";

    for (const auto& state : {UpdaterState::finishingCleanUp(), UpdaterState::downloading(0.1),
                              UpdaterState::installing()}) {
        sheet.render(state);
        QTest::keyClick(&sheet, Qt::Key_Escape);
        QTest::keyClick(&sheet, Qt::Key_Return);
        EXPECT_FALSE(sheet.close()) << "the window's close button does nothing";
        EXPECT_EQ(closes, 2);
    }
}

TEST_F(UpdateSheetTest, CheckAgainAndRetryStartAVisibleCheck) {
    UpdateSheet sheet(model(), {});
    for (const auto& state : {UpdaterState::idle(), UpdaterState::failed("offline")}) {
        model().updater().checkForUpdates(true);
        settle();
        sheet.render(state);
        auto* primary = sheet.buttonArea()->findChild<TextButton*>(QStringLiteral("primary"));
        ASSERT_NE(primary, nullptr);
        primary->click();
        settle();
        EXPECT_EQ(model().updater().state().kind(), Kind::checking);
        EXPECT_EQ(sheet.shownState().kind(), Kind::checking) << "the sheet follows the updater";
        EXPECT_TRUE(sheet.emblem()->radar()->isActive());
    }
}

// An installed bundle can be replaced: the sheet offers the installation, once.
TEST_F(UpdateSheetTest, UpdateAndRelaunchStartsOneInstallation) {
    QTemporaryDir folder;
    KettleUpdater::Platform platform = KettleUpdater::defaultPlatform();
    platform.bundlePath = std::filesystem::path(folder.path().toStdString()) / "Quarrymap.app";
    std::filesystem::create_directories(*platform.bundlePath);
    platform.temporaryRoot = std::filesystem::path(folder.path().toStdString()) / "tmp";
    model().updater().setPlatform(platform);
    UpdateSheet sheet(model(), [this] { ++closes; });
    sheet.show();
    sheet.render(UpdaterState::updateAvailable(release(12, "", "Notes.")));
    auto* primary = sheet.buttonArea()->findChild<TextButton*>(QStringLiteral("primary"));
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(primary->text(), "Update & Relaunch");
    primary->click();
    EXPECT_FALSE(primary->isEnabled()) << "no second installation from a second click";
    QTest::keyClick(&sheet, Qt::Key_Return);
    settle();
    EXPECT_EQ(model().updater().state().kind(), Kind::downloading);
    EXPECT_EQ(fetcher->requests.size(), 1u) << "one download";
    EXPECT_EQ(closes, 0) << "the sheet stays open";
}

TEST_F(UpdateSheetTest, LaunchCheckBoxAgreesWithTheUpdaterAndThePreferences) {
    UpdateSheet sheet(model(), {});
    ASSERT_TRUE(sheet.autoCheckBox()->isChecked());
    sheet.autoCheckBox()->click();
    EXPECT_FALSE(model().updater().autoCheckOnLaunch());
    EXPECT_EQ(store->boolean(KettleUpdater::autoCheckKey), false);
    model().updater().setAutoCheckOnLaunch(true);
    EXPECT_TRUE(sheet.autoCheckBox()->isChecked());
}

class UpdateSheetPicture : public SheetTest, public ::testing::WithParamInterface<AppLanguage> {};

TEST_P(UpdateSheetPicture, EveryStateLooksRight) {
    LanguageGuard guard(GetParam());
    const char* suffix = GetParam() == AppLanguage::fr ? "fr" : "en";
    const std::pair<const char*, UpdaterState> states[] = {
        {"idle", UpdaterState::idle()},
        {"checking", UpdaterState::checking()},
        {"uptodate", UpdaterState::upToDate("0.9.0")},
        {"available",
         UpdaterState::updateAvailable(
             release(57, "Balayage plus rapide des grands réseaux.\nNoms Bonjour plus fiables.",
                     "Faster sweeps of large networks.\nMore reliable Bonjour names."))},
        {"cleanup", UpdaterState::finishingCleanUp()},
        {"downloading", UpdaterState::downloading(0.85)},
        {"installing", UpdaterState::installing()},
        {"failed", UpdaterState::failed(L("Le serveur a répondu HTTP 404 pour le manifeste.",
                                          "The server answered HTTP 404 for the manifest."))},
    };
    for (const auto& [name, state] : states) {
        UpdateSheet sheet(model(), {});
        sheet.render(state);
        const QImage image =
            saveViewSnapshot(sheet, QStringLiteral("sheet-update-%1-%2").arg(name, suffix));
        EXPECT_EQ(image.width(), 480) << name;
        EXPECT_EQ(image.pixelColor(4, 4), toQColor(Theme::panel)) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, UpdateSheetPicture,
                         ::testing::Values(AppLanguage::fr, AppLanguage::en));

} // namespace
} // namespace quarry::testing
