// The test binaries own the Qt application object, as the real program does: models that live
// on the main thread get an event loop, and queued calls from worker threads are delivered.
#include <QCoreApplication>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    // Qt sets LC_NUMERIC from the environment; the engine's number formatting must not follow it.
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
