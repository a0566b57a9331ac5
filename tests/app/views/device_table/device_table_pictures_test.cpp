// The device table drawn as a person sees it, in both languages: results, nothing at all,
// filtered to nothing, and the context menu. Each picture is saved for a person to look at;
// the test checks its size and a few colours, not pixels.
#include <QImage>

#include <algorithm>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "app/model/window/theme.h"
#include "app/views/device_table/device_context_menu.h"
#include "app/views/device_table/device_empty_view.h"
#include "app/views/theme_color.h"
#include "columns_without.h"
#include "device_table_fixture.h"
#include "device_table_fixture_hosts.h"
#include "support/view_snapshot.h"

namespace quarry::testing {
namespace {

class DeviceTablePictures : public DeviceTableTest,
                            public ::testing::WithParamInterface<AppLanguage> {
protected:
    QString name(const char* what) {
        return QStringLiteral("device_table_%1_%2")
            .arg(QLatin1String(what), QLatin1String(rawValue(GetParam()).data(),
                                                    qsizetype(rawValue(GetParam()).size())));
    }
    static QRgb rgb(ThemeColor colour) { return toQColor(colour).rgb(); }
};

TEST_P(DeviceTablePictures, Results) {
    LanguageGuard language(GetParam());
    controller().list().setShowDeadHosts(true);
    scanHosts(sampleNetwork());
    controller().labels().set("Salon TV \"<i>big</i>\"", controller().hosts().all()[7]);
    controller().list().setSearchQuery("");
    const auto& hosts = controller().hosts().all();
    controller().hosts().setSelection({hosts[2].id});
    list().retranslate();

    const QImage image = saveViewSnapshot(list(), name("results"));
    ASSERT_EQ(image.size(), QSize(1000, 360));
    EXPECT_EQ(image.pixel(500, 3), rgb(Theme::header));
    EXPECT_EQ(image.pixel(500, 25), rgb(Theme::separator));
    // Rows from y = 26, 30 high: lane, alternate lane, then the selected printer with its bar.
    EXPECT_EQ(image.pixel(990, 26 + 15), rgb(Theme::lane));
    EXPECT_EQ(image.pixel(990, 56 + 15), rgb(Theme::laneAlt));
    EXPECT_EQ(image.pixel(990, 86 + 15), rgb(Theme::laneSelected));
    EXPECT_EQ(image.pixel(0, 86 + 15), rgb(Theme::accent));
    EXPECT_EQ(image.pixel(1, 86 + 15), rgb(Theme::accent));
    EXPECT_EQ(image.pixel(2, 86 + 15), rgb(Theme::laneSelected));
    // Below the last of the eight rows: the list's background.
    EXPECT_EQ(image.pixel(500, 26 + 8 * 30 + 20), rgb(Theme::background));
}

// Just narrower than any column that comes and goes needs: only the columns always shown.
TEST_P(DeviceTablePictures, NarrowResults) {
    LanguageGuard language(GetParam());
    std::vector<DeviceColumn> comeAndGo;
    double narrowest = std::numeric_limits<double>::infinity();
    for (const auto& traits : kDeviceColumnTraits) {
        if (traits.shownFrom) {
            comeAndGo.push_back(traits.column);
            narrowest = std::min(narrowest, *traits.shownFrom);
        }
    }
    ASSERT_FALSE(comeAndGo.empty());
    const int width = static_cast<int>(narrowest) - 20;
    list(width, 200);
    scanHosts(sampleNetwork());
    const QImage image = saveViewSnapshot(list(), name("results_narrow"));
    EXPECT_EQ(image.size(), QSize(width, 200));
    EXPECT_EQ(list().columns(), columnsWithout(comeAndGo));
}

TEST_P(DeviceTablePictures, NoDevices) {
    LanguageGuard language(GetParam());
    list(800, 300);
    startRun();
    endRun();
    const QImage image = saveViewSnapshot(list(), name("empty"));
    EXPECT_TRUE(list().showsEmptyView());
    EXPECT_EQ(image.pixel(400, 3), rgb(Theme::header));
    EXPECT_EQ(image.pixel(10, 200), rgb(Theme::background));
}

TEST_P(DeviceTablePictures, FilteredToNothing) {
    LanguageGuard language(GetParam());
    list(800, 300);
    scanHosts(sampleNetwork());
    controller().list().setFilterHasLabel(true);
    controller().list().setFilterHasOpenPorts(true);
    controller().list().setSearchQuery("zzz");
    list().retranslate();
    const QImage image = saveViewSnapshot(list(800, 300), name("filtered"));
    EXPECT_TRUE(list().showsEmptyView());
    EXPECT_EQ(image.pixel(10, 200), rgb(Theme::background));
}

TEST_P(DeviceTablePictures, ContextMenus) {
    LanguageGuard language(GetParam());
    scanHosts(sampleNetwork());
    const auto& hosts = controller().hosts().all();
    DeviceContextMenu single(model(), {hosts[2].id});
    saveViewSnapshot(single, name("menu_single"));
    DeviceContextMenu several(model(), {hosts[0].id, hosts[4].id, hosts[7].id});
    saveViewSnapshot(several, name("menu_multiple"));
    const auto connect = single.actions()[3]->menu();
    ASSERT_NE(connect, nullptr);
    saveViewSnapshot(*connect, name("menu_connect"));
}

INSTANTIATE_TEST_SUITE_P(Languages, DeviceTablePictures,
                         ::testing::Values(AppLanguage::fr, AppLanguage::en),
                         [](const auto& info) { return std::string(rawValue(info.param)); });

} // namespace
} // namespace quarry::testing
