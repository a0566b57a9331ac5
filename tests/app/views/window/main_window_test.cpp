#include "app/views/window/main_window.h"

#include "app/views/controls/text_button.h"
#include "app/views/window/side_column.h"
#include "app/views/window/welcome_view.h"
#include "support/view_snapshot.h"
#include "window_fixture.h"

#include <QPointer>
#include <QTest>

#include <fstream>

namespace quarry {
namespace {

using testing::WindowTest;

class MainWindowTest : public WindowTest {};

TEST_F(MainWindowTest, TitleCarriesTheSubtitle) {
    window();
    controller().setRangeInput("");
    EXPECT_EQ(window().windowTitle(), "Quarrymap");
    controller().setRangeInput("10.0.0.1-10.0.0.3");
    EXPECT_EQ(window().windowTitle(), "Quarrymap — 10.0.0.1-10.0.0.3");
    startRun("10.0.0.1-10.0.0.3");
    EXPECT_EQ(window().windowTitle(), "Quarrymap — ● 10.0.0.1-10.0.0.3");

    QTemporaryDir folder;
    const auto path = std::filesystem::path(folder.path().toStdString()) / "lab.txt";
    std::ofstream(path) << "10.0.0.1\n10.0.0.2\n";
    ASSERT_TRUE(controller().loadImportedFile(path));
    // Even while scanning.
    EXPECT_EQ(window().windowTitle(), "Quarrymap — lab.txt · 2 targets");
    LanguageGuard french(AppLanguage::fr);
    EXPECT_EQ(MainWindow::titleFor(controller()), "Quarrymap — lab.txt · 2 cibles");
}

TEST_F(MainWindowTest, TheLivePingStopsUnlessOneHostIsSelected) {
    window();
    const auto ids = threeHosts();
    controller().setSelection({ids[0]});
    model().monitor().start("10.0.0.1");
    controller().setSelection({ids[1]});
    EXPECT_TRUE(model().monitor().trackedIP()); // one host: the inspector's own business
    controller().setSelection({ids[0], ids[1]});
    EXPECT_FALSE(model().monitor().trackedIP());
    model().monitor().start("10.0.0.1");
    controller().setSelection({});
    EXPECT_FALSE(model().monitor().trackedIP());
}

TEST_F(MainWindowTest, SideColumnsSlideWithTheirFlags) {
    window().show();
    auto& sidebar = window().content().sidebar();
    EXPECT_EQ(sidebar.width(), ContentView::sidebarWidth + 1);
    model().setShowSidebar(false);
    EXPECT_TRUE(sidebar.isAnimating());
    QTRY_VERIFY(sidebar.isHidden());
    model().setShowInspector(false);
    QTRY_VERIFY(window().content().inspector().isHidden());
    model().setShowSidebar(true);
    QTRY_COMPARE(sidebar.width(), ContentView::sidebarWidth + 1);
}

TEST_F(MainWindowTest, ALanguageChangeRebuildsTheContent) {
    window();
    QPointer<ContentView> before = &window().content();
    model().setLanguage(AppLanguage::fr);
    processEvents();
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(window().content().listArea().welcome().scanButton().title().left(8), "Scanner ");
    model().setLanguage(AppLanguage::en);
    processEvents();
}

// Pictures of the window for a person to look at, in both languages.
class MainWindowPictures : public WindowTest, public ::testing::WithParamInterface<AppLanguage> {};

TEST_P(MainWindowPictures, EmptyAndWithResults) {
    LanguageGuard language(GetParam());
    const QString suffix = GetParam() == AppLanguage::fr ? "fr" : "en";
    window().resize(MainWindow::defaultSize);
    controller().setRangeInput("192.168.1.0/24");
    const auto empty = saveViewSnapshot(window(), "main_window_empty_" + suffix);
    EXPECT_EQ(empty.size(), MainWindow::defaultSize);

    startRun("10.0.0.1-10.0.0.20");
    feed(
        {ProgressEvent{9, 20}, HostEvent{aliveHost("10.0.0.1")}, HostEvent{aliveHost("10.0.0.7")}});
    saveViewSnapshot(window(), "main_window_scanning_" + suffix);
    endRun();
    saveViewSnapshot(window(), "main_window_results_" + suffix);
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowPictures,
                         ::testing::Values(AppLanguage::en, AppLanguage::fr));

} // namespace
} // namespace quarry
