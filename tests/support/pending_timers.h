#pragma once

#include <QAbstractEventDispatcher>
#include <QObject>
#include <QTest>

namespace quarry::testing {

// Whether `object` has a timer running on this thread: work it put off (a view's layout, a
// fetch, the scroll that follows a click once no double click came) and has not done yet.
inline bool hasPendingTimers(QObject& object) {
    return !QAbstractEventDispatcher::instance()->registeredTimers(&object).isEmpty();
}

// Lets `object` do what it put off, however slow the machine; false if a timer of its own still
// runs after `timeoutMs`.
inline bool waitForPendingTimers(QObject& object, int timeoutMs = 10'000) {
    return QTest::qWaitFor([&] { return !hasPendingTimers(object); }, timeoutMs);
}

} // namespace quarry::testing
