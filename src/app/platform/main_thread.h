#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <utility>

namespace quarry {

// Hands a result that arrives on any thread to the main thread. It travels through the
// application object, which outlives every model, and `apply(object)` runs there only if the
// object still exists.
template <typename T, typename F> void onMainThread(QPointer<T> object, F apply) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [object, apply = std::move(apply)]() mutable {
            if (object) {
                apply(*object);
            }
        },
        Qt::QueuedConnection);
}

} // namespace quarry
