#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>

#include <string_view>

namespace quarry::testing {

// The calls queued to objects of one class (by its meta-object's name) that the event loop
// delivers while this lives: the wake-ups of the main thread that they cost.
class QueuedCalls : public QObject {
public:
    explicit QueuedCalls(std::string_view className) : m_className(className) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MetaCall &&
            watched->metaObject()->className() == m_className) {
            ++m_count;
        }
        return false;
    }

private:
    std::string_view m_className;
    int m_count = 0;
};

} // namespace quarry::testing
