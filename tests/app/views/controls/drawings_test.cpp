#include "app/views/controls/radar_view.h"
#include "app/views/controls/scan_progress_bar.h"
#include "app/views/controls/sparkline.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/model/window/theme.h"
#include "app/views/offscreen/offscreen_rendering.h"
#include "app/views/theme_color.h"
#include "support/queued_calls.h"

namespace quarry {
namespace {

QImage barPicture(bool active, double fraction, bool indeterminate = false) {
    ScanProgressBar bar;
    bar.resize(200, 2);
    bar.setActive(active);
    bar.setFraction(fraction);
    bar.setIndeterminate(indeterminate);
    QImage image = renderWidget(bar);
    // Seen on the window's background.
    QImage composed(image.size(), QImage::Format_ARGB32);
    composed.fill(toQColor(Theme::background));
    QPainter painter(&composed);
    painter.drawImage(0, 0, image);
    return composed;
}

TEST(ScanProgressBar, InactiveIsInvisibleWhateverItHolds) {
    const QImage image = barPicture(false, 0.7, true);
    for (int x = 0; x < image.width(); x += 10) {
        EXPECT_EQ(QColor(image.pixel(x, 1)), toQColor(Theme::background)) << x;
    }
}

TEST(ScanProgressBar, FillCoversTheShareDone) {
    const QImage half = barPicture(true, 0.5);
    EXPECT_EQ(QColor(half.pixel(10, 1)), toQColor(Theme::accent));
    EXPECT_EQ(QColor(half.pixel(98, 1)), toQColor(Theme::accent));
    EXPECT_NE(QColor(half.pixel(102, 1)), toQColor(Theme::accent));
    EXPECT_NE(QColor(half.pixel(102, 1)), toQColor(Theme::background)) << "the track shows";

    const QImage negative = barPicture(true, -0.3);
    EXPECT_NE(QColor(negative.pixel(0, 1)), toQColor(Theme::accent));
}

// A count that comes while the fill glides turns the glide to it where it stands: the
// animations' timer is not asked to start one again at each count, and the fill settles on the
// last count.
TEST(ScanProgressBar, ANewCountTurnsTheGlideUnderWay) {
    ScanProgressBar bar;
    bar.resize(200, 2);
    bar.show();
    bar.setActive(true);
    bar.setFraction(0.2);
    QCoreApplication::sendPostedEvents();
    testing::QueuedCalls starts("QAnimationTimer");
    for (const double fraction : {0.3, 0.4, 0.5}) {
        bar.setFraction(fraction);
        QCoreApplication::sendPostedEvents();
    }
    EXPECT_EQ(starts.count(), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage image = renderWidget(bar);
            return QColor(image.pixel(98, 1)) == toQColor(Theme::accent) &&
                   QColor(image.pixel(102, 1)) != toQColor(Theme::accent);
        },
        5000));
}

TEST(ScanProgressBar, SweepsOnlyWhileActiveAndIndeterminate) {
    ScanProgressBar bar;
    bar.setIndeterminate(true);
    EXPECT_FALSE(bar.isSweeping());
    bar.setActive(true);
    EXPECT_TRUE(bar.isSweeping());
    bar.setIndeterminate(false);
    EXPECT_FALSE(bar.isSweeping());
}

TEST(ScanProgressBar, SweepCrossesOnceEvery1600Ms) {
    const double width = 460;
    EXPECT_DOUBLE_EQ(ScanProgressBar::sweepLeadingEdge(0, width), -140);
    EXPECT_DOUBLE_EQ(ScanProgressBar::sweepLeadingEdge(0.8, width), (width + 140) / 2 - 140);
    for (double t : {0.1, 0.7, 1.3}) {
        EXPECT_NEAR(ScanProgressBar::sweepLeadingEdge(t, width),
                    ScanProgressBar::sweepLeadingEdge(t + 1.6 * 7, width), 1e-6);
    }
    EXPECT_NEAR(ScanProgressBar::sweepLeadingEdge(1.6 - 1e-9, width), width, 1e-3);
}

TEST(RadarView, TurnsOnceEveryThreeSecondsAndOnlyWhileActive) {
    EXPECT_NEAR(RadarView::sweepAngle(0.75), 90, 1e-9);
    EXPECT_NEAR(RadarView::sweepAngle(3.0), 0, 1e-9);
    EXPECT_NEAR(RadarView::sweepAngle(4.5), 180, 1e-9);

    RadarView radar(120);
    radar.show();
    EXPECT_FALSE(radar.isAnimating());
    radar.setActive(true);
    EXPECT_TRUE(radar.isAnimating());
    radar.hide();
    EXPECT_FALSE(radar.isAnimating());
    radar.show();
    radar.setActive(false);
    EXPECT_FALSE(radar.isAnimating());
}

TEST(RadarView, StillRadarHasItsDotAndNoSweep) {
    RadarView radar(120);
    const QImage image = renderWidget(radar);
    EXPECT_EQ(QColor(image.pixel(60, 60)), toQColor(Theme::accent));
    // Between the inner and the middle ring, off the cross hair: only the background.
    EXPECT_EQ(QColor(image.pixel(60 + 20, 60 - 20)), radar.palette().color(QPalette::Window));
}

struct SparkCase {
    std::string name;
    std::vector<std::optional<double>> samples;
    int capacity;
    std::vector<std::vector<QPointF>> lines;
    std::vector<QPointF> dots; // top-left corners
};

TEST(Sparkline, ShapeOfTheSamples) {
    // Canvas 100 × 43: the usable height is 40, from y = 41.5 (value 0) to y = 1.5 (scale).
    const std::optional<double> lost;
    const std::vector<SparkCase> cases{
        {"empty", {}, 60, {}, {}},
        {"one sample, no line", {5.0}, 60, {}, {}},
        {"lost middle", {10.0, lost, 20.0}, 3, {}, {{50 - 1.5, 40}}},
        {"two then lost", {20.0, 10.0, lost}, 3, {{{0, 1.5}, {50, 21.5}}}, {{100 - 1.5, 40}}},
        {"small values keep their share", {0.6, 0.3}, 2, {{{0, 41.5 - 24}, {100, 41.5 - 12}}}, {}},
        {"capacity one", {4.0}, 1, {}, {}},
        {"right aligned", {1.0, 2.0}, 5, {{{75, 21.5}, {100, 1.5}}}, {}},
        {"overflow falls left", {2.0, 2.0, 2.0}, 2, {{{-100, 1.5}, {0, 1.5}, {100, 1.5}}}, {}},
    };
    for (const auto& c : cases) {
        const SparklineShape shape = Sparkline::shape(c.samples, c.capacity, QSizeF(100, 43));
        ASSERT_EQ(shape.lines.size(), c.lines.size()) << c.name;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            ASSERT_EQ(std::size_t(shape.lines[i].size()), c.lines[i].size()) << c.name;
            for (std::size_t j = 0; j < c.lines[i].size(); ++j) {
                EXPECT_NEAR(shape.lines[i][int(j)].x(), c.lines[i][j].x(), 1e-9) << c.name;
                EXPECT_NEAR(shape.lines[i][int(j)].y(), c.lines[i][j].y(), 1e-9) << c.name;
            }
        }
        ASSERT_EQ(shape.lostDots.size(), c.dots.size()) << c.name;
        for (std::size_t i = 0; i < c.dots.size(); ++i) {
            EXPECT_EQ(shape.lostDots[i], QRectF(c.dots[i], QSizeF(3, 3))) << c.name;
        }
    }
}

TEST(Sparkline, CapacityOnePutsTheOnlySlotAtTheLeft) {
    const auto shape = Sparkline::shape({std::nullopt}, 1, QSizeF(100, 43));
    ASSERT_EQ(shape.lostDots.size(), 1u);
    EXPECT_EQ(shape.lostDots[0].x(), -1.5);
}

} // namespace
} // namespace quarry
