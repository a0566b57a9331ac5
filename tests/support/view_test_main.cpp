// The view tests own a QApplication, as the window does: the offscreen platform at 96 dpi, the
// Fusion style with the dark palette and the application's fonts, and LC_NUMERIC back to "C".
#include <QApplication>

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>

#include "app/views/appearance.h"
#include "app/views/offscreen/offscreen_rendering.h"

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    quarry::useOffscreenRendering();
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    quarry::applyAppearance(app);
    return RUN_ALL_TESTS();
}
