#include "app/views/chrome/sidebar_view.h"

#include "chrome_fixture.h"

#include "app/model/run/scan_controller.h"
#include "app/model/window/theme.h"
#include "app/views/chrome/filter_toggle.h"
#include "app/views/chrome/sidebar_row.h"
#include "app/views/chrome/symbol_button.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/theme_color.h"
#include "support/view_snapshot.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <fstream>

namespace quarry {
namespace {

using testing::ChromeTest;

class SidebarTest : public ChromeTest {
protected:
    SidebarView& sidebar() {
        if (!m_sidebar) {
            m_sidebar = std::make_unique<SidebarView>(model(), interfaceSource());
            m_sidebar->resize(222, 700);
        }
        return *m_sidebar;
    }

    void addFavourite(const std::string& range, std::optional<std::string> name = std::nullopt) {
        controller().settings().setRangeInput(range);
        controller().favourites().toggle(controller().settings().rangeInput());
        if (name) {
            controller().favourites().rename(range, name);
        }
    }

    std::unique_ptr<SidebarView> m_sidebar;
};

TEST_F(SidebarTest, NetworkRowsNameTheirInterfacesAndFollowTheRange) {
    const auto& rows = sidebar().networkRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->title(), "192.168.1.0/24");
    EXPECT_EQ(rows[0]->subtitle(), QStringLiteral("eth0 \u00B7 192.168.1.23"));
    EXPECT_EQ(rows[0]->symbol(), "wifi");
    EXPECT_EQ(rows[1]->symbol(), "lock.shield");

    controller().progress().setLastError(std::string("refused"));
    sidebar().networkRows()[1]->click();
    EXPECT_EQ(controller().settings().rangeInput(), "10.8.0.0/24");
    EXPECT_TRUE(controller().progress().lastError());
    EXPECT_TRUE(sidebar().networkRows()[1]->isSelected());
    EXPECT_FALSE(sidebar().networkRows()[0]->isSelected());

    controller().settings().setRangeInput("10.8.0.0/24 ");
    EXPECT_FALSE(sidebar().networkRows()[1]->isSelected());

    interfaces.clear();
    controller().settings().setRangeInput("10.8.0.0/24");
    EXPECT_TRUE(sidebar().networkRows().empty());
    EXPECT_EQ(sidebar().emptyLines().front(), "No active interface");
}

TEST_F(SidebarTest, FavouriteRowsShowNameOrRange) {
    // An empty stored name can only come from the preferences: renaming trims it away.
    PersistedStore::saveRanges(*store, {SavedRange{"10.0.0.0/24", std::nullopt},
                                        SavedRange{"10.1.0.0/24", std::string("Office")},
                                        SavedRange{"10.2.0.0/24", std::string("")}});
    struct Row {
        QString title;
        std::optional<QString> subtitle;
        bool mono;
    };
    const std::vector<Row> expected{
        {"10.0.0.0/24", std::nullopt, true},
        {"10.2.0.0/24", QString("10.2.0.0/24"), false},
        {"Office", QString("10.1.0.0/24"), false},
    };
    const auto& rows = sidebar().favouriteRows();
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->title(), expected[i].title);
        EXPECT_EQ(rows[i]->subtitle(), expected[i].subtitle);
        EXPECT_EQ(rows[i]->isMonospaced(), expected[i].mono);
        EXPECT_EQ(rows[i]->symbol(), "star.fill");
    }
}

TEST_F(SidebarTest, FavouriteRowsAndTheirMenu) {
    addFavourite("10.0.0.0/24", "Office");
    addFavourite("172.16.0.0/24");
    controller().settings().setRangeInput("192.168.1.0/24");
    auto rows = sidebar().favouriteRows();
    ASSERT_EQ(rows.size(), 2u);
    // Sorted by what they show.
    EXPECT_EQ(rows[0]->title(), "172.16.0.0/24");
    EXPECT_TRUE(rows[0]->isMonospaced());
    EXPECT_FALSE(rows[0]->subtitle());
    EXPECT_EQ(rows[1]->title(), "Office");
    EXPECT_EQ(rows[1]->subtitle(), QString("10.0.0.0/24"));
    EXPECT_FALSE(rows[1]->isMonospaced());

    QTemporaryDir folder;
    const auto list = std::filesystem::path(folder.path().toStdString()) / "targets.txt";
    std::ofstream(list) << "10.0.0.1\n";
    ASSERT_TRUE(controller().loadImportedFile(list));
    controller().progress().setLastError(std::string("refused"));
    sidebar().favouriteRows()[1]->click();
    EXPECT_EQ(controller().settings().rangeInput(), "10.0.0.0/24");
    EXPECT_FALSE(controller().settings().importedTargets());
    EXPECT_TRUE(controller().progress().lastError());
    EXPECT_TRUE(sidebar().favouriteRows()[1]->isSelected());

    QMenu* menu = sidebar().favouriteMenu(0);
    actionNamed(menu, "Rename…")->trigger();
    ASSERT_TRUE(model().presentation().renamingRange());
    EXPECT_EQ(model().presentation().renamingRange()->range, "172.16.0.0/24");

    actionNamed(sidebar().favouriteMenu(0), "Scan Now")->trigger();
    settle();
    ASSERT_EQ(scan.calls().size(), 1u);
    EXPECT_EQ(controller().settings().rangeInput(), "172.16.0.0/24");
    EXPECT_EQ(scan.calls()[0].addresses.size(), 254u);
    ASSERT_TRUE(controller().progress().state().isScanning());
    for (SidebarRow* row : sidebar().favouriteRows()) {
        EXPECT_FALSE(row->isEnabled());
    }
    for (SidebarRow* row : sidebar().networkRows()) {
        EXPECT_FALSE(row->isEnabled());
    }
    EXPECT_FALSE(actionNamed(sidebar().favouriteMenu(1), "Scan Now")->isEnabled());
    controller().stop();
    settle();

    actionNamed(sidebar().favouriteMenu(1), "Remove from Favorites")->trigger();
    settleWidgets();
    ASSERT_EQ(sidebar().favouriteRows().size(), 1u);
    EXPECT_EQ(sidebar().favouriteRows()[0]->title(), "172.16.0.0/24");
}

TEST_F(SidebarTest, HeaderButtonSavesOrRemovesTheCurrentRange) {
    SymbolButton* button = sidebar().favouritesHeaderButton();
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(sidebar().emptyLines().contains(
        QStringLiteral("Save your usual networks here: \u2606 next to the range.")));
    controller().settings().setRangeInput("   ");
    EXPECT_TRUE(button->isEnabled());
    button->click();
    EXPECT_TRUE(controller().favourites().ranges().empty());

    controller().settings().setRangeInput("10.0.0.0/24");
    button->click();
    EXPECT_EQ(button->symbol(), "star.slash");
    EXPECT_EQ(button->toolTip(), "Remove current range from favorites");
    button->click();
    EXPECT_EQ(button->symbol(), "plus");
    EXPECT_TRUE(controller().favourites().ranges().empty());
}

TEST_F(SidebarTest, FilterRowsSwitchTheirFlagsAlsoWhileScanning) {
    startRun();
    const auto& rows = sidebar().filterRows();
    ASSERT_EQ(rows.size(), 5u);
    for (FilterToggle* row : rows) {
        EXPECT_TRUE(row->isEnabled());
        row->click();
        EXPECT_TRUE(row->isOn());
    }
    EXPECT_TRUE(controller().list().filter().hasOpenPorts);
    EXPECT_TRUE(controller().list().filter().hasLabel);
    EXPECT_TRUE(controller().list().filter().hasVendor);
    EXPECT_TRUE(controller().list().filter().identifiedDevice);
    EXPECT_TRUE(model().scan().list().showDeadHosts());
    EXPECT_EQ(store->value(HostListView::showDeadSetting.key), nlohmann::json(true));
    rows[0]->click();
    EXPECT_FALSE(controller().list().filter().hasOpenPorts);
    EXPECT_FALSE(rows[0]->isOn());
}

TEST_F(SidebarTest, BonjourSectionSaysWhetherItListens) {
    EXPECT_EQ(sidebar().emptyLines().back(), "Bonjour listening stopped");
    EXPECT_TRUE(sidebar().serviceRows().empty());
    EXPECT_FALSE(sidebar().serviceFilterClearButton()->isVisibleTo(&sidebar()));
    controller().list().setFilterService(std::string("Partage d'écran"));
    EXPECT_TRUE(sidebar().serviceFilterClearButton()->isVisibleTo(&sidebar()));
    sidebar().serviceFilterClearButton()->click();
    EXPECT_FALSE(controller().list().filter().service);
}

// The browser restarts when the network changes: the section must not stay on "stopped".
TEST_F(SidebarTest, BonjourSectionFollowsABrowserRestart) {
    servicesOn = true;
    model();
    settle();
    EXPECT_EQ(sidebar().emptyLines().back().toStdString(), "Listening on the network…");
    bonjour.path("satisfied");
    settle();
    bonjour.interfaces.push_back({"wlan0", "10.77.2.10", 24});
    bonjour.path("satisfied");
    settle();
    ASSERT_TRUE(model().mdns().isBrowsing());
    EXPECT_EQ(sidebar().emptyLines().back().toStdString(), "Listening on the network…");
    model().mdns().stop();
    EXPECT_EQ(sidebar().emptyLines().back().toStdString(), "Bonjour listening stopped");
}

// The sidebar from the keyboard, in an active window between two fields; the window has a
// command on Return, as the main window has.
class SidebarKeys : public SidebarTest {
protected:
    SidebarView& shownSidebar(int height = 700) {
        m_window = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(m_window.get());
        m_before = new QLineEdit;
        m_shown = new SidebarView(model(), interfaceSource());
        m_shown->setFixedSize(222, height);
        m_after = new QLineEdit;
        column->addWidget(m_before);
        column->addWidget(m_shown);
        column->addWidget(m_after);
        auto* command = new QAction(m_window.get());
        command->setShortcut(QKeySequence(Qt::Key_Return));
        QObject::connect(command, &QAction::triggered, [this] { ++m_windowCommands; });
        m_window->addAction(command);
        m_window->show();
        QApplication::setActiveWindow(m_window.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        m_before->setFocus(Qt::MouseFocusReason);
        settleWidgets();
        return *m_shown;
    }
    // Presses `key` where the focus is.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        settleWidgets();
    }
    static QWidget* focused() { return QApplication::focusWidget(); }
    // Whether `widget` holds the focus and shows it.
    static bool holdsTheMarkedFocus(QWidget* widget) {
        return widget && widget->hasFocus() && FocusRing::shownFor(widget);
    }

    std::unique_ptr<QWidget> m_window;
    QLineEdit* m_before = nullptr;
    QLineEdit* m_after = nullptr;
    SidebarView* m_shown = nullptr;
    int m_windowCommands = 0;
};

TEST_F(SidebarKeys, TabReachesOneRowTheArrowsTheOthersAndReturnOrSpacePressesThem) {
    addFavourite("10.9.9.0/24");
    SidebarView& bar = shownSidebar();

    press(Qt::Key_Tab);
    EXPECT_TRUE(holdsTheMarkedFocus(bar.networkRows()[0]));
    press(Qt::Key_Up);
    EXPECT_TRUE(holdsTheMarkedFocus(bar.networkRows()[0])) << "the first row stays";
    press(Qt::Key_Down);
    EXPECT_TRUE(holdsTheMarkedFocus(bar.networkRows()[1]));
    EXPECT_FALSE(FocusRing::shownFor(bar.networkRows()[0]));

    // The rows are made again for the new range: the focus stays on the row pressed.
    press(Qt::Key_Return);
    EXPECT_EQ(controller().settings().rangeInput(), "10.8.0.0/24");
    EXPECT_EQ(m_windowCommands, 0) << "Return is the row's";
    EXPECT_TRUE(holdsTheMarkedFocus(bar.networkRows()[1]));
    EXPECT_TRUE(bar.networkRows()[1]->isSelected());

    press(Qt::Key_Down);
    EXPECT_TRUE(holdsTheMarkedFocus(bar.favouritesHeaderButton()));
    press(Qt::Key_Down);
    ASSERT_EQ(bar.favouriteRows().size(), 1u);
    EXPECT_TRUE(holdsTheMarkedFocus(bar.favouriteRows()[0]));
    press(Qt::Key_Space);
    EXPECT_EQ(controller().settings().rangeInput(), "10.9.9.0/24");
    EXPECT_TRUE(holdsTheMarkedFocus(bar.favouriteRows()[0]));

    // No service is heard: its hidden clear button is passed over.
    press(Qt::Key_Down);
    EXPECT_TRUE(holdsTheMarkedFocus(bar.filterRows()[0]));
    press(Qt::Key_Space);
    EXPECT_TRUE(controller().list().filter().hasOpenPorts);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_TRUE(controller().list().filter().hasLabel);
    for (int i = 0; i < 6; ++i) {
        press(Qt::Key_Down);
    }
    EXPECT_TRUE(holdsTheMarkedFocus(bar.filterRows()[4])) << "the last row stays";
    press(Qt::Key_Up);
    EXPECT_TRUE(holdsTheMarkedFocus(bar.filterRows()[3]));

    // The sidebar is one stop: Tab leaves it, and coming back lands on the row last reached.
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), m_after);
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(holdsTheMarkedFocus(bar.filterRows()[3]));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), m_before);
    EXPECT_EQ(m_windowCommands, 0);
}

// A scan turns the network and favourite rows off: the sidebar's stop moves to a button that
// still works.
TEST_F(SidebarKeys, WhileScanningTabLandsOnAButtonThatWorks) {
    SidebarView& bar = shownSidebar();
    press(Qt::Key_Tab);
    ASSERT_TRUE(holdsTheMarkedFocus(bar.networkRows()[0]));
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), m_after);

    startRun("10.0.0.1-10.0.0.3");
    settleWidgets();
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(holdsTheMarkedFocus(bar.favouritesHeaderButton()));
    press(Qt::Key_Up);
    EXPECT_TRUE(holdsTheMarkedFocus(bar.favouritesHeaderButton())) << "the rows above are off";
    press(Qt::Key_Down);
    EXPECT_TRUE(holdsTheMarkedFocus(bar.filterRows()[0]));
}

// The pane scrolls to the row the keys reach, and the row's mark moves with it.
TEST_F(SidebarKeys, TheMarkedRowIsScrolledIntoViewAndItsMarkScrollsWithIt) {
    SidebarView& bar = shownSidebar(220);
    press(Qt::Key_Tab);
    for (int i = 0; i < 12; ++i) {
        press(Qt::Key_Down);
    }
    FilterToggle* last = bar.filterRows().back();
    ASSERT_TRUE(holdsTheMarkedFocus(last));
    const auto inPane = [&](const QWidget* widget) {
        return QRect(widget->mapTo(&bar, QPoint(0, 0)), widget->size());
    };
    EXPECT_TRUE(bar.viewport()->geometry().contains(inPane(last)));
    const auto markAroundRow = [&] {
        const int outset = FocusRing::outset;
        return inPane(FocusRing::shownFor(last)) ==
               inPane(last).adjusted(-outset, -outset, outset, outset);
    };
    EXPECT_TRUE(markAroundRow());
    bar.verticalScrollBar()->setValue(0);
    settleWidgets();
    EXPECT_TRUE(markAroundRow());
}

class SidebarPictures : public SidebarTest, public ::testing::WithParamInterface<AppLanguage> {};

TEST_P(SidebarPictures, NetworksFavouritesAndFilters) {
    LanguageGuard language(GetParam());
    const std::string code(rawValue(GetParam()));
    addFavourite("10.0.0.0/24", "Office");
    addFavourite("172.16.0.0/24");
    controller().settings().setRangeInput("192.168.1.0/24");
    controller().list().setFilterHasOpenPorts(true);
    const QImage image = saveViewSnapshot(sidebar(), QString::fromStdString("sidebar-" + code));
    EXPECT_EQ(image.size(), QSize(222, 700));
    EXPECT_EQ(QColor(image.pixel(4, 4)), toQColor(Theme::panel));
    const QRect active = sidebar().networkRows()[0]->geometry();
    const QPoint inRow = sidebar().networkRows()[0]->parentWidget()->mapTo(
        &sidebar(), QPoint(active.right() - 4, active.center().y()));
    EXPECT_EQ(QColor(image.pixel(inRow)), toQColor(Theme::laneSelected));
}

INSTANTIATE_TEST_SUITE_P(Languages, SidebarPictures,
                         ::testing::Values(AppLanguage::fr, AppLanguage::en),
                         [](const auto& info) { return std::string(rawValue(info.param)); });

} // namespace
} // namespace quarry
