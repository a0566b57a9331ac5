// The automatic rescan and the unresponsive hosts belong to the controller: a change made there
// shows in every control that displays it. The profile controls show the user's choice, which a
// running scan does not take. What the window's controls write to the preferences file, write
// after write.
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/updater/kettle_updater.h"
#include "app/views/chrome/filter_toggle.h"
#include "app/views/chrome/profile_picker.h"
#include "app/views/chrome/profile_segment.h"
#include "app/views/chrome/sidebar_view.h"
#include "app/views/chrome/top_bar.h"
#include "app/views/controls/icon_button.h"
#include "app/views/sheets/preferences_view.h"
#include "app/views/window/menu_commands.h"
#include "core/model/json_preferences_store.h"
#include "window_fixture.h"

#include <fstream>
#include <sstream>

namespace quarry::testing {
namespace {

using ScanSettingsTest = WindowTest;

// A store that notes each write, over a preferences file.
class RecordingStore final : public PreferencesStore {
public:
    explicit RecordingStore(std::filesystem::path file) : m_file(std::move(file)) {}
    std::optional<nlohmann::json> value(std::string_view key) const override {
        return m_file.value(key);
    }
    void setValue(std::string_view key, nlohmann::json value) override {
        writes.push_back(std::string(key) + "=" + value.dump());
        m_file.setValue(key, std::move(value));
    }
    void remove(std::string_view key) override {
        writes.push_back("-" + std::string(key));
        m_file.remove(key);
    }
    std::vector<std::string> writes;

private:
    JsonPreferencesStore m_file;
};

std::string fileText(const std::filesystem::path& file) {
    std::ostringstream text;
    text << std::ifstream(file).rdbuf();
    return text.str();
}

TEST_F(ScanSettingsTest, TheControlsWriteEachAssignmentToTheFile) {
    QTemporaryDir folder;
    const std::filesystem::path file = folder.filePath("preferences.json").toStdString();
    auto recording = std::make_shared<RecordingStore>(file);
    store = recording;
    auto* topBar = window().findChild<TopBar*>();
    auto* sidebar = window().findChild<SidebarView*>();
    ASSERT_TRUE(topBar && sidebar);
    EXPECT_FALSE(std::filesystem::exists(file)) << "reading at start writes nothing";

    topBar->sidebarToggle()->click();
    topBar->inspectorToggle()->click();
    command(Command::toggleInspector).trigger();
    command(Command::showUnresponsive).trigger();
    window().commands().rescanAction(RescanInterval::m5).trigger();
    topBar->profilePicker()->segment(ScanProfile::deep)->click();
    window().commands().profileAction(ScanProfile::deep).trigger();
    {
        PreferencesView preferences(model());
        preferences.rescanPicker()->setCurrentIndex(2);
        emit preferences.rescanPicker()->activated(2);
        preferences.sidebarBox()->click();
        preferences.launchCheckBox()->click();
        preferences.profilePicker()->setCurrentIndex(0);
        emit preferences.profilePicker()->activated(0);
    }
    sidebar->filterRows().back()->click();
    QMenu* tools = topBar->toolsMenu();
    QMenu* rescan = tools->actions().back()->menu();
    ASSERT_NE(rescan, nullptr);
    rescan->actions().front()->trigger();
    processEvents();

    const std::vector<std::string> writes{
        "quarrymap.sidebar=false",     "quarrymap.inspector=false",
        "quarrymap.inspector=true",    "quarrymap.showDead=true",
        "quarrymap.rescan=\"m5\"",     "quarrymap.profile=\"deep\"",
        "quarrymap.profile=\"deep\"",  "quarrymap.rescan=\"m1\"",
        "quarrymap.sidebar=true",      "net.tallowfen.quarrymap.autoCheckUpdates=false",
        "quarrymap.profile=\"quick\"", "quarrymap.showDead=false",
        "quarrymap.rescan=\"off\"",
    };
    EXPECT_EQ(recording->writes, writes);
    EXPECT_EQ(fileText(file), R"({
  "net.tallowfen.quarrymap.autoCheckUpdates": false,
  "quarrymap.inspector": true,
  "quarrymap.profile": "quick",
  "quarrymap.rescan": "off",
  "quarrymap.showDead": false,
  "quarrymap.sidebar": true
}
)");
}

TEST_F(ScanSettingsTest, AChangeMadeOnTheControllerShowsInEveryControl) {
    PreferencesView preferences(model());
    MenuCommands& menus = window().commands();
    auto* sidebar = window().findChild<SidebarView*>();
    auto* topBar = window().findChild<TopBar*>();
    ASSERT_TRUE(sidebar && topBar);

    controller().list().setShowDeadHosts(true);
    controller().settings().setRescanInterval(RescanInterval::m1);
    processEvents();

    EXPECT_TRUE(menus.action(Command::showUnresponsive).isChecked());
    EXPECT_TRUE(sidebar->filterRows().back()->isOn());
    EXPECT_TRUE(preferences.deadHostsBox()->isChecked());

    EXPECT_TRUE(menus.rescanAction(RescanInterval::m1).isChecked());
    EXPECT_EQ(preferences.rescanPicker()->currentIndex(), 2);

    // Changes made there are not the user's choice: the preferences stay as they were.
    EXPECT_FALSE(store->value(HostListView::showDeadSetting.key));
    EXPECT_FALSE(store->value(ScanSettings::rescanSetting.key));
}

TEST_F(ScanSettingsTest, AProfileChosenDuringAScanShowsInEveryControlAtOnce) {
    PreferencesView preferences(model());
    MenuCommands& menus = window().commands();
    auto* topBar = window().findChild<TopBar*>();
    ASSERT_TRUE(topBar);

    startRun();
    ASSERT_TRUE(controller().progress().state().isScanning());
    model().scan().settings().chooseProfile(ScanProfile::deep);
    processEvents();

    EXPECT_EQ(controller().settings().profile(), ScanProfile::standard);
    EXPECT_TRUE(topBar->profilePicker()->segment(ScanProfile::deep)->isSelected());
    EXPECT_TRUE(menus.profileAction(ScanProfile::deep).text().startsWith(QStringLiteral("✓ ")));
    EXPECT_EQ(preferences.profilePicker()->currentIndex(), 2);
}

} // namespace
} // namespace quarry::testing
