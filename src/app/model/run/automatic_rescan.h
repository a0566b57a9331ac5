#pragma once

#include "app/platform/clock.h"
#include "app/platform/timer_factory.h"
#include "core/model/rescan_interval.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quarry {

// The automatic rescan: one pending one-shot timer at most. When it fires, it runs the action
// it was armed with on the main thread, in a later turn of the event loop.
class AutomaticRescan : public QObject {
    Q_OBJECT

public:
    AutomaticRescan(std::shared_ptr<Clock> clock, std::shared_ptr<TimerFactory> timers,
                    QObject* parent = nullptr);

    // When the pending rescan starts; nothing when none is pending.
    const std::optional<std::chrono::system_clock::time_point>& nextAt() const { return m_nextAt; }
    // Replaces a pending rescan with one `interval` from now that runs `fire`; nothing at all
    // for an interval that is off.
    void schedule(RescanInterval interval, std::function<void()> fire);
    // Drops the pending rescan, if any.
    void cancel();

signals:
    void nextAtChanged();

private:
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<TimerFactory> m_timers;
    std::unique_ptr<TimerHandle> m_timer;
    std::optional<std::chrono::system_clock::time_point> m_nextAt;
};

} // namespace quarry
