#include "app/views/controls/spinner.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/views/frame_clock.h"
#include "app/views/window_sight.h"

namespace quarry {
namespace {

// Counts the paints of the widget it watches.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

// A window that opens minimised shows its spinner, yet no one sees it: it takes no step, and so
// wakes nothing, until the window comes into sight.
TEST(Spinner, TakesNoStepWhileNoWindowIsInSight) {
    for (const Spinner::Look look : {Spinner::Look::spokes, Spinner::Look::ring}) {
        SCOPED_TRACE(static_cast<int>(look));
        QWidget window;
        auto* spinner = new Spinner(look, 16);
        (new QVBoxLayout(&window))->addWidget(spinner);
        window.resize(60, 60);
        window.showMinimized();
        ASSERT_TRUE(spinner->isVisible());
        WindowSight sight;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sight.anyInSight(); }));
        QCoreApplication::processEvents();

        PaintCounter counter(*spinner);
        const int step = spinner->step();
        QElapsedTimer outOfSight;
        outOfSight.start();
        // Several steps' time, with the event loop free to run whatever is due.
        ASSERT_TRUE(QTest::qWaitFor([&] { return outOfSight.elapsed() >= 400; }));
        EXPECT_EQ(counter.paints, 0) << "repainted while no window is in sight";
        EXPECT_EQ(spinner->step(), step);

        window.showNormal();
        ASSERT_TRUE(QTest::qWaitFor([&] { return spinner->step() != step; }))
            << "in sight, it turns";
        ASSERT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }));
        window.hide();
        EXPECT_FALSE(spinner->isAnimating());
    }
}

} // namespace
} // namespace quarry
