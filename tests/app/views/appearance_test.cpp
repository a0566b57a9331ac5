#include "app/views/appearance.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QMainWindow>
#include <QPropertyAnimation>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/model/window/theme.h"
#include "app/views/fonts.h"
#include "app/views/theme_color.h"

namespace quarry {
namespace {

// Pictures and layouts assume a point of the design is one logical pixel.
TEST(ViewEnvironment, OffscreenAt96Dpi) {
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    EXPECT_DOUBLE_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchY(), 96.0);
    EXPECT_DOUBLE_EQ(qApp->devicePixelRatio(), 1.0);
}

TEST(Appearance, FusionWithThePaletteOfTheTheme) {
    const auto* style = qobject_cast<const QProxyStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name(), QStringLiteral("fusion"));
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Window), toQColor(Theme::background));
    EXPECT_EQ(palette.color(QPalette::WindowText), toQColor(Theme::text));
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Text), toQColor(Theme::textFaint));
    QWidget widget;
    EXPECT_EQ(widget.palette().color(QPalette::Window), toQColor(Theme::background));
}

// The status line lays the window out at every frame of a run: a layout pass must not make a
// geometry animation for the central widget each time.
TEST(Appearance, AMainWindowsLayoutPassStartsNoAnimation) {
    QMainWindow window;
    auto* content = new QWidget;
    window.setCentralWidget(content);
    window.resize(400, 300);
    window.show();
    QCoreApplication::processEvents();
    content->setMinimumWidth(10);
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(&window, &request);
    EXPECT_TRUE(content->findChildren<QPropertyAnimation*>().isEmpty());
}

TEST(Fonts, TheApplicationsOwnFamiliesAreInstalled) {
    EXPECT_EQ(QFontInfo(uiFont(13)).family(), QStringLiteral("Inter"))
        << "install fonts-inter (scripts/setup.sh)";
    EXPECT_EQ(QFontInfo(uiFont(13, QFont::Normal, FontDesign::monospaced)).family(),
              QStringLiteral("JetBrains Mono"))
        << "install fonts-jetbrains-mono (scripts/setup.sh)";
    EXPECT_TRUE(QFontInfo(uiFont(13, QFont::Normal, FontDesign::monospaced)).fixedPitch());
}

// A design size is a size in logical pixels; Qt only draws whole ones, and halves round down.
TEST(Fonts, SizesAreWholeLogicalPixels) {
    const std::vector<std::pair<qreal, int>> cases{{10.0, 10}, {10.5, 10}, {11.5, 11},
                                                   {11.6, 12}, {13.0, 13}, {26.0, 26}};
    for (const auto& [size, pixels] : cases) {
        QWidget widget;
        widget.setFont(uiFont(size));
        EXPECT_EQ(QFontInfo(widget.font()).pixelSize(), pixels) << size;
    }
}

TEST(Fonts, WeightsResolveToRealFaces) {
    for (auto weight : {QFont::Normal, QFont::Medium, QFont::DemiBold}) {
        const QFontInfo info(uiFont(12, weight));
        EXPECT_EQ(info.weight(), weight);
    }
}

} // namespace
} // namespace quarry
