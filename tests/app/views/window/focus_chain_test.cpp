// The window's Tab chain walked from the range field: it reaches every control in the order
// they stand, and every stop the keys reach shows that it holds them, so the user always sees
// where the next key goes.
#include <QApplication>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

#include "app/views/chrome/network_menu_button.h"
#include "app/views/chrome/profile_picker.h"
#include "app/views/chrome/profile_segment.h"
#include "app/views/chrome/search_field.h"
#include "app/views/chrome/sidebar_row.h"
#include "app/views/chrome/sidebar_view.h"
#include "app/views/chrome/symbol_button.h"
#include "app/views/chrome/top_bar.h"
#include "app/views/controls/commit_field.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/controls/icon_button.h"
#include "app/views/controls/plain_button.h"
#include "app/views/controls/text_button.h"
#include "app/views/device_table/device_list.h"
#include "app/views/device_table/device_list_view.h"
#include "app/views/inspector/inspector_action_button.h"
#include "app/views/inspector/inspector_actions_section.h"
#include "app/views/inspector/inspector_detail_page.h"
#include "app/views/inspector/inspector_label_editor.h"
#include "app/views/inspector/inspector_ports_section.h"
#include "support/language_guard.h"
#include "support/view_snapshot.h"
#include "window_fixture.h"

namespace quarry::testing {
namespace {

class FocusChain : public WindowTest, public ::testing::WithParamInterface<AppLanguage> {
protected:
    // The part of the window where `stop` and a mark around it are drawn.
    QImage drawnAround(QWidget& stop) {
        const QRect own(stop.mapTo(&window(), QPoint(0, 0)), stop.size());
        const int outset = FocusRing::outset;
        return window()
            .grab(own.adjusted(-outset, -outset, outset, outset).intersected(window().rect()))
            .toImage();
    }
    // Whether `stop`, holding the focus, is drawn otherwise than without it.
    bool showsItsFocus(QWidget& stop) {
        stop.clearFocus();
        processEvents();
        const QImage without = drawnAround(stop);
        stop.setFocus(Qt::TabFocusReason);
        processEvents();
        // A field's border fades in.
        return QTest::qWaitFor([&] { return drawnAround(stop) != without; }, 1000);
    }
};

TEST_P(FocusChain, EveryTabStopShowsItHoldsTheFocus) {
    LanguageGuard language(GetParam());
    const auto ids = threeHosts();
    controller().hosts().setSelection({ids.at(0)});
    model().presentation().setShowInspector(true);
    showAtMinimumSize();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    auto* bar = window().findChild<TopBar*>();
    QWidget* range = bar->rangeField();
    range->setFocus(Qt::MouseFocusReason);
    processEvents();

    // Every button of the bar, one stop for the sidebar (its first row, or its first button
    // where this computer has no network), the list, the inspector's field and buttons.
    auto* sidebar = window().findChild<SidebarView*>();
    auto* page = window().findChild<InspectorDetailPage*>();
    ProfilePicker* picker = bar->profilePicker();
    std::vector<QWidget*> expected{bar->starButton(),
                                   bar->scanButton(),
                                   picker->segment(ScanProfile::quick),
                                   picker->segment(ScanProfile::standard),
                                   picker->segment(ScanProfile::deep),
                                   bar->toolsButton(),
                                   bar->searchField()->edit(),
                                   bar->inspectorToggle(),
                                   sidebar->networkRows().empty()
                                       ? static_cast<QWidget*>(sidebar->favouritesHeaderButton())
                                       : sidebar->networkRows().front(),
                                   &window().findChild<DeviceList*>()->listView(),
                                   page->labelEditor()->field(),
                                   page->portsSection()->scanButton()};
    const auto& grid = page->actionsSection()->gridButtons();
    expected.insert(expected.end(), grid.begin(), grid.end());
    expected.insert(expected.end(), {page->actionsSection()->copyIPButton(),
                                     page->actionsSection()->copyMACButton(),
                                     page->actionsSection()->removeButton()});

    std::vector<QWidget*> stops;
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
        processEvents();
        QWidget* stop = QApplication::focusWidget();
        ASSERT_TRUE(stop);
        if (stop == range) {
            break;
        }
        stops.push_back(stop);
        const std::string name = stop->metaObject()->className();
        EXPECT_TRUE(showsItsFocus(*stop)) << "stop " << stops.size() << ": " << name;
        saveViewSnapshot(window(), QStringLiteral("tab-stop-%1-%2")
                                       .arg(stops.size())
                                       .arg(GetParam() == AppLanguage::fr ? "fr" : "en"));
    }
    EXPECT_EQ(QApplication::focusWidget(), range) << "Tab comes back to the range field";
    // The status bar's stops, then the first two of the bar, close the round.
    ASSERT_GE(stops.size(), expected.size() + 2);
    const std::vector<QWidget*> walked(stops.begin(), stops.begin() + qsizetype(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(walked[i], expected[i])
            << "stop " << i + 1 << ": " << walked[i]->metaObject()->className() << " for "
            << expected[i]->metaObject()->className();
    }
    EXPECT_EQ(stops[stops.size() - 2], bar->sidebarToggle());
    EXPECT_EQ(stops.back(), bar->networkButton());
}

// Return in the range field starts the scan and hands the keys to the list: no key moved the
// focus there, so the list shows no ring, nor after a click on a row. Tab brings the ring; a
// click on a row takes it away again.
TEST_P(FocusChain, TheListIsRingedOnlyWhenTheKeyboardMovedTheFocusThere) {
    LanguageGuard language(GetParam());
    const QString lang = GetParam() == AppLanguage::fr ? "fr" : "en";
    model().presentation().setShowInspector(true);
    window().resize(MainWindow::defaultSize);
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    CommitField* range = window().findChild<TopBar*>()->rangeField();
    QTest::mouseClick(range, Qt::LeftButton);
    range->selectAll();
    QTest::keyClicks(static_cast<QWidget*>(nullptr), QStringLiteral("10.0.0.1-10.0.0.3"));
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    processEvents();
    ASSERT_EQ(scan.calls().size(), 1u);
    feed({HostEvent{aliveHost("10.0.0.1")}, HostEvent{aliveHost("10.0.0.2")},
          HostEvent{aliveHost("10.0.0.3")}});
    endRun();
    processEvents();

    DeviceListView& list = window().findChild<DeviceList*>()->listView();
    ASSERT_EQ(QApplication::focusWidget(), &list);
    EXPECT_FALSE(FocusRing::shownFor(&list)) << "the scan's start gave the list the keys";
    saveViewSnapshot(window(), "list-after-return-" + lang);
    const auto clickRow = [&](int row) {
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          QPoint(rect.right() - 40, rect.center().y()));
        processEvents();
    };
    clickRow(1);
    EXPECT_FALSE(FocusRing::shownFor(&list)) << "a click";

    // Tab round the window, back to the list.
    for (int i = 0; i < 30; ++i) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
        processEvents();
        if (QApplication::focusWidget() == &list) {
            break;
        }
    }
    ASSERT_EQ(QApplication::focusWidget(), &list);
    EXPECT_TRUE(FocusRing::shownFor(&list)) << "Tab";
    saveViewSnapshot(window(), "list-after-tab-" + lang);
    clickRow(2);
    EXPECT_TRUE(list.hasFocus());
    EXPECT_FALSE(FocusRing::shownFor(&list)) << "a click after Tab";
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Backtab);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    processEvents();
    ASSERT_EQ(QApplication::focusWidget(), &list);
    EXPECT_TRUE(FocusRing::shownFor(&list)) << "Backtab, then Tab";
}

// A pane rebuilt while the window is open keeps its place in the Tab chain: after a star, from
// the bar or from another window, Tab still goes from the inspector toggle to the sidebar and
// on to the list.
TEST_P(FocusChain, TheSidebarKeepsItsPlaceInTheTabChainThroughARebuild) {
    LanguageGuard language(GetParam());
    threeHosts();
    controller().settings().setRangeInput("10.0.0.1-10.0.0.3");
    controller().favourites().toggle("10.0.0.9");
    model().presentation().setShowInspector(true);
    window().resize(MainWindow::defaultSize);
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    auto* bar = window().findChild<TopBar*>();
    auto* sidebar = window().findChild<SidebarView*>();
    // The sidebar's stop on a row that each star rebuilds.
    ASSERT_EQ(sidebar->favouriteRows().size(), 1u);
    sidebar->favouriteRows().front()->setFocus(Qt::TabFocusReason);
    QWidget* list = &window().findChild<DeviceList*>()->listView();
    const auto tabFromTheInspectorToggle = [&] {
        bar->inspectorToggle()->setFocus(Qt::TabFocusReason);
        processEvents();
        std::vector<QWidget*> reached;
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
            processEvents();
            reached.push_back(QApplication::focusWidget());
        }
        return reached;
    };
    const auto expectSidebarThenList = [&](const std::vector<QWidget*>& reached) {
        ASSERT_EQ(reached.size(), 2u);
        EXPECT_TRUE(reached[0] && sidebar->isAncestorOf(reached[0]))
            << (reached[0] ? reached[0]->metaObject()->className() : "nothing");
        EXPECT_EQ(reached[1], list);
    };
    {
        SCOPED_TRACE("fresh");
        expectSidebarThenList(tabFromTheInspectorToggle());
    }
    const std::pair<const char*, std::function<void()>> stars[] = {
        {"starred from the bar", [&] { bar->starButton()->click(); }},
        {"unstarred from the bar", [&] { bar->starButton()->click(); }},
        {"starred in another window",
         [&] { controller().favourites().toggle(controller().settings().rangeInput()); }},
    };
    for (const auto& [name, star] : stars) {
        SCOPED_TRACE(name);
        const bool wasSaved = controller().favourites().contains("10.0.0.1-10.0.0.3");
        star();
        processEvents();
        ASSERT_NE(controller().favourites().contains("10.0.0.1-10.0.0.3"), wasSaved);
        expectSidebarThenList(tabFromTheInspectorToggle());
    }
}

// The menu bar, reached with Alt, gives the focus back when its menu closes: the ring comes
// back with it, as it does from another window.
TEST_P(FocusChain, FocusGivenBackByAClosedMenuKeepsItsRing) {
    LanguageGuard language(GetParam());
    window().resize(MainWindow::defaultSize);
    window().show();
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QWidget* toggle = window().findChild<TopBar*>()->inspectorToggle();
    toggle->setFocus(Qt::TabFocusReason);
    processEvents();
    ASSERT_TRUE(FocusRing::shownFor(toggle));
    const auto press = [](Qt::Key key) {
        QWidget* target = QApplication::activePopupWidget();
        QTest::keyClick(target ? target : QApplication::focusWidget(), key);
        processEvents();
    };
    press(Qt::Key_Alt);
    ASSERT_FALSE(toggle->hasFocus()) << "the menu bar took the keys";
    press(Qt::Key_Down);
    ASSERT_TRUE(QApplication::activePopupWidget()) << "a menu opened";
    press(Qt::Key_Escape);
    press(Qt::Key_Escape);
    ASSERT_FALSE(QApplication::activePopupWidget());
    ASSERT_TRUE(toggle->hasFocus());
    EXPECT_TRUE(FocusRing::shownFor(toggle));
}

INSTANTIATE_TEST_SUITE_P(Languages, FocusChain,
                         ::testing::Values(AppLanguage::en, AppLanguage::fr));

} // namespace
} // namespace quarry::testing
