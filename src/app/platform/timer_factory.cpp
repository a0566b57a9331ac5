#include "app/platform/timer_factory.h"

#include <QTimer>

namespace quarry {

namespace {

class QtTimerHandle final : public TimerHandle {
public:
    QtTimerHandle(std::chrono::milliseconds interval, bool singleShot,
                  std::function<void()> callback)
        : m_timer(new QTimer) {
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setSingleShot(singleShot);
        m_timer->setInterval(interval);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, std::move(callback));
        m_timer->start();
    }
    ~QtTimerHandle() override {
        // The handle may be dropped from inside the timer's own timeout: disconnect now, delete
        // once the signal has returned.
        m_timer->stop();
        QObject::disconnect(m_timer, nullptr, nullptr, nullptr);
        m_timer->deleteLater();
    }

private:
    QTimer* m_timer;
};

class QtTimerFactory final : public TimerFactory {
public:
    std::unique_ptr<TimerHandle> repeating(std::chrono::milliseconds interval,
                                           std::function<void()> tick) override {
        return std::make_unique<QtTimerHandle>(interval, false, std::move(tick));
    }
    std::unique_ptr<TimerHandle> singleShot(std::chrono::milliseconds delay,
                                            std::function<void()> fire) override {
        return std::make_unique<QtTimerHandle>(delay, true, std::move(fire));
    }
};

} // namespace

SharedFrame& TimerFactory::frame() {
    if (!m_frame) {
        m_frame = std::make_shared<SharedFrame>(*this);
    }
    return *m_frame;
}

std::shared_ptr<TimerFactory> TimerFactory::qt() {
    static const auto factory = std::make_shared<QtTimerFactory>();
    return factory;
}

} // namespace quarry
