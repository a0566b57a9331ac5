// The settings window: each control stores its preference at once, the controls follow changes
// made elsewhere, values survive a restart, and a change of language redraws the window.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>

#include "app/updater/kettle_updater.h"
#include "app/views/controls/text_button.h"
#include "app/views/offscreen/offscreen_rendering.h"
#include "app/views/sheets/preferences_view.h"
#include "app/views/theme_color.h"
#include "core/model/json_preferences_store.h"
#include "sheet_fixture.h"
#include "support/view_snapshot.h"

namespace quarry::testing {
namespace {

void choose(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index);
}

class PreferencesViewTest : public SheetTest {
protected:
    void useFile() {
        store = std::make_shared<JsonPreferencesStore>(file);
        resetModel();
    }
    QTemporaryDir folder;
    std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "prefs.json";
};

TEST_F(PreferencesViewTest, ControlsStoreAtOnceAndSurviveARestart) {
    useFile();
    {
        PreferencesView view(model());
        choose(view.profilePicker(), 2); // deep
        choose(view.rescanPicker(), 2);  // 1 min
        view.deadHostsBox()->click();    // on
        view.sidebarBox()->click();      // off
        view.inspectorBox()->click();    // off
        view.launchCheckBox()->click();  // off
        EXPECT_EQ(view.profileDescription()->text(),
                  "Standard, plus common port scan and banner grabbing.")
            << "the description follows the picker at once";
        EXPECT_EQ(model().scan().settings().profile(), ScanProfile::deep);
        EXPECT_EQ(model().scan().settings().rescanInterval(), RescanInterval::m1);
        EXPECT_TRUE(model().scan().list().showDeadHosts());
        EXPECT_FALSE(model().presentation().showSidebar());
        EXPECT_FALSE(model().presentation().showInspector());
        EXPECT_FALSE(model().updater().autoCheckOnLaunch());
    }
    // The next launch: a new store on the same file, a new model, a new window.
    store = std::make_shared<JsonPreferencesStore>(file);
    EXPECT_EQ(store->string(ScanSettings::profileSetting.key), "deep");
    EXPECT_EQ(store->string(ScanSettings::rescanSetting.key), "m1");
    EXPECT_EQ(store->boolean(HostListView::showDeadSetting.key), true);
    EXPECT_EQ(store->boolean(WindowPresentation::sidebarSetting.key), false);
    EXPECT_EQ(store->boolean(WindowPresentation::inspectorSetting.key), false);
    EXPECT_EQ(store->boolean(KettleUpdater::autoCheckKey), false);
    resetModel();
    PreferencesView view(model());
    EXPECT_EQ(view.profilePicker()->currentIndex(), 2);
    EXPECT_EQ(view.rescanPicker()->currentIndex(), 2);
    EXPECT_TRUE(view.deadHostsBox()->isChecked());
    EXPECT_FALSE(view.sidebarBox()->isChecked());
    EXPECT_FALSE(view.inspectorBox()->isChecked());
    EXPECT_FALSE(view.launchCheckBox()->isChecked());
}

TEST_F(PreferencesViewTest, ValuesOfTheWrongTypeReadAsDefaults) {
    {
        std::ofstream out(file);
        out << R"({"quarrymap.profile": 3, "quarrymap.rescan": true, "quarrymap.showDead": {},
                   "quarrymap.sidebar": 0, "quarrymap.inspector": []})";
    }
    useFile();
    PreferencesView view(model());
    EXPECT_EQ(view.profilePicker()->currentText(), "Standard");
    EXPECT_EQ(view.rescanPicker()->currentText(), "Off");
    EXPECT_FALSE(view.deadHostsBox()->isChecked());
    EXPECT_TRUE(view.sidebarBox()->isChecked());
    EXPECT_TRUE(view.inspectorBox()->isChecked());
}

TEST_F(PreferencesViewTest, FollowsChangesMadeElsewhere) {
    PreferencesView view(model());
    model().scan().list().chooseShowDeadHosts(true);
    model().presentation().setShowSidebar(false);
    model().updater().setAutoCheckOnLaunch(false);
    EXPECT_TRUE(view.deadHostsBox()->isChecked());
    EXPECT_FALSE(view.sidebarBox()->isChecked());
    EXPECT_FALSE(view.launchCheckBox()->isChecked());
}

TEST_F(PreferencesViewTest, CheckNowOpensTheUpdaterAndChecks) {
    PreferencesView view(model());
    TextButton* checkNow = view.findChild<TextButton*>();
    ASSERT_NE(checkNow, nullptr);
    EXPECT_EQ(checkNow->title(), "Check Now…");
    checkNow->click();
    settle();
    EXPECT_TRUE(model().presentation().isPresented(Presentation::updater));
    EXPECT_EQ(model().updater().state().kind(), UpdaterState::Kind::checking);
}

TEST_F(PreferencesViewTest, ChoosingALanguageRedrawsTheWindow) {
    PreferencesView view(model());
    choose(view.languagePicker(), 1); // Français
    settle();
    EXPECT_EQ(model().language(), AppLanguage::fr);
    EXPECT_EQ(view.profileDescription()->text(),
              "Ping, ARP, NetBIOS et repli TCP pour les hôtes qui bloquent le ping.");
    EXPECT_EQ(view.deadHostsBox()->text(), "Afficher les adresses sans réponse");
    EXPECT_EQ(view.languagePicker()->currentIndex(), 1);
}

// Every profile's description in both languages: each visible control gets at least the
// height it needs (its lines, for wrapped text) and lies inside its parent.
TEST_F(PreferencesViewTest, NothingIsCut) {
    for (const auto language : {AppLanguage::fr, AppLanguage::en}) {
        LanguageGuard guard(language);
        for (const auto profile : allCases<ScanProfile>()) {
            model().scan().settings().chooseProfile(profile);
            PreferencesView view(model());
            renderWidget(view);
            EXPECT_GE(view.height(), PreferencesView::minimumFrame.height());
            for (const QWidget* widget : view.findChildren<QWidget*>()) {
                if (widget->isWindow() || !widget->isVisibleTo(&view)) {
                    continue;
                }
                const std::string name = widget->metaObject()->className();
                const int needed = widget->hasHeightForWidth()
                                       ? widget->heightForWidth(widget->width())
                                       : widget->minimumSizeHint().height();
                EXPECT_GE(widget->height(), needed) << name << " in " << rawValue(profile);
                EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry()))
                    << name << " in " << rawValue(profile);
            }
        }
    }
}

class PreferencesViewPicture : public SheetTest,
                               public ::testing::WithParamInterface<AppLanguage> {};

TEST_P(PreferencesViewPicture, LooksRight) {
    LanguageGuard guard(GetParam());
    PreferencesView view(model());
    const char* suffix = GetParam() == AppLanguage::fr ? "fr" : "en";
    const QImage image = saveViewSnapshot(view, QStringLiteral("preferences-%1").arg(suffix));
    EXPECT_EQ(image.width(), PreferencesView::minimumFrame.width());
    EXPECT_GE(image.height(), PreferencesView::minimumFrame.height());
    EXPECT_EQ(image.pixelColor(4, 4), toQColor(Theme::panel));
    EXPECT_EQ(image.pixelColor(4, image.height() - 5), toQColor(Theme::panel));
}

INSTANTIATE_TEST_SUITE_P(Languages, PreferencesViewPicture,
                         ::testing::Values(AppLanguage::fr, AppLanguage::en));

} // namespace
} // namespace quarry::testing
