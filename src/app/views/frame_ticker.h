#pragma once

#include <QAbstractAnimation>

#include <functional>

namespace quarry {

// Calls its function at every frame of FrameClock while it runs (start(), stop()): what a
// time-driven drawing needs to move, drawn in the same frame as everything else on screen.
class FrameTicker : public QAbstractAnimation {
    Q_OBJECT
public:
    FrameTicker(std::function<void()> tick, QObject* parent = nullptr);

    bool isRunning() const { return state() == Running; }
    int duration() const override { return -1; }

protected:
    void updateCurrentTime(int) override { m_tick(); }

private:
    std::function<void()> m_tick;
};

} // namespace quarry
