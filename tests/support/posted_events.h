#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <gtest/gtest.h>

namespace quarry::testing {

// Counts the events the main thread delivers while it lives.
class DeliveredEvents : public QObject {
public:
    DeliveredEvents() { QCoreApplication::instance()->installEventFilter(this); }
    ~DeliveredEvents() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Delivers what is posted to the main thread; the number of events that took.
    int sendPosted() {
        m_count = 0;
        QCoreApplication::sendPostedEvents();
        return m_count;
    }

protected:
    bool eventFilter(QObject*, QEvent*) override {
        ++m_count;
        return false;
    }

private:
    int m_count = 0;
};

// Runs what the main thread's objects have posted, and what that posts in turn, until a turn
// finds nothing posted. Work that posts itself for ever is a failure, not a hang.
inline void settle() {
    constexpr int kMaxTurns = 10'000;
    DeliveredEvents delivered;
    for (int turn = 0; delivered.sendPosted() > 0; ++turn) {
        if (turn == kMaxTurns) {
            ADD_FAILURE() << "events are still posted after " << turn << " turns";
            return;
        }
    }
}

} // namespace quarry::testing
