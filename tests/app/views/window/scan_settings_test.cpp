// The automatic rescan and the unresponsive hosts belong to the controller: a change made there,
// not through the preferences, shows in every control that displays it. The profile controls
// show the user's choice, which a running scan does not take.
#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

#include "app/views/chrome/filter_toggle.h"
#include "app/views/chrome/profile_picker.h"
#include "app/views/chrome/profile_segment.h"
#include "app/views/chrome/sidebar_view.h"
#include "app/views/chrome/top_bar.h"
#include "app/views/sheets/preferences_view.h"
#include "app/views/window/menu_commands.h"
#include "window_fixture.h"

namespace quarry::testing {
namespace {

using ScanSettingsTest = WindowTest;

TEST_F(ScanSettingsTest, AChangeMadeOnTheControllerShowsInEveryControl) {
    PreferencesView preferences(model());
    MenuCommands& menus = window().commands();
    auto* sidebar = window().findChild<SidebarView*>();
    auto* topBar = window().findChild<TopBar*>();
    ASSERT_TRUE(sidebar && topBar);

    controller().setShowDeadHosts(true);
    controller().setRescanInterval(RescanInterval::m1);
    processEvents();

    EXPECT_TRUE(menus.action(Command::showUnresponsive).isChecked());
    EXPECT_TRUE(sidebar->filterRows().back()->isOn());
    EXPECT_TRUE(preferences.deadHostsBox()->isChecked());

    EXPECT_TRUE(menus.rescanAction(RescanInterval::m1).isChecked());
    EXPECT_EQ(preferences.rescanPicker()->currentIndex(), 2);

    // Changes made there are not the user's choice: the preferences stay as they were.
    EXPECT_FALSE(store->value(AppModel::showDeadKey));
    EXPECT_FALSE(store->value(AppModel::rescanKey));
}

TEST_F(ScanSettingsTest, AProfileChosenDuringAScanShowsInEveryControlAtOnce) {
    PreferencesView preferences(model());
    MenuCommands& menus = window().commands();
    auto* topBar = window().findChild<TopBar*>();
    ASSERT_TRUE(topBar);

    startRun();
    ASSERT_TRUE(controller().state().isScanning());
    model().setDefaultProfile(ScanProfile::deep);
    processEvents();

    EXPECT_EQ(controller().profile(), ScanProfile::standard);
    EXPECT_TRUE(topBar->profilePicker()->segment(ScanProfile::deep)->isSelected());
    EXPECT_TRUE(menus.profileAction(ScanProfile::deep).text().startsWith(QStringLiteral("✓ ")));
    EXPECT_EQ(preferences.profilePicker()->currentIndex(), 2);
}

} // namespace
} // namespace quarry::testing
