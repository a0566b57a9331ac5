#include "app/views/display_refresh.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace quarry {

// The one timer of the views' pending refreshes; it lives as long as the application.
class FrameClock : public QObject {
public:
    static FrameClock& instance() {
        static QPointer<FrameClock> clock;
        if (!clock) {
            clock = new FrameClock(QCoreApplication::instance());
        }
        return *clock;
    }

    void add(DisplayRefresh* refresh) {
        m_pending.push_back(refresh);
        if (m_timer.isActive()) {
            return;
        }
        const auto sinceFrame = m_sinceFrame.isValid()
                                    ? std::chrono::milliseconds(m_sinceFrame.elapsed())
                                    : DisplayRefresh::kFrame;
        m_timer.start(std::max(DisplayRefresh::kFrame - sinceFrame, std::chrono::milliseconds(0)));
    }

    void remove(DisplayRefresh* refresh) {
        std::erase_if(m_pending, [refresh](const auto& pending) { return pending == refresh; });
    }

    void runFrame() {
        m_timer.stop();
        m_sinceFrame.start();
        // Refreshes asked for by these ones wait for the next frame.
        // One may take others with it (a view rebuilt): those are skipped.
        for (const QPointer<DisplayRefresh>& refresh : std::exchange(m_pending, {})) {
            if (refresh) {
                refresh->run();
            }
        }
    }

    bool hasPending() const { return !m_pending.empty(); }

private:
    explicit FrameClock(QObject* parent) : QObject(parent) {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, &FrameClock::runFrame);
    }

    QTimer m_timer;
    QElapsedTimer m_sinceFrame;
    std::vector<QPointer<DisplayRefresh>> m_pending;
};

DisplayRefresh::DisplayRefresh(QObject* owner, std::function<void()> refresh)
    : QObject(owner), m_refresh(std::move(refresh)) {}

DisplayRefresh::~DisplayRefresh() {
    if (m_pending) {
        FrameClock::instance().remove(this);
    }
}

void DisplayRefresh::request() {
    if (m_pending) {
        return;
    }
    m_pending = true;
    FrameClock::instance().add(this);
}

void DisplayRefresh::run() {
    m_pending = false;
    m_refresh();
}

void DisplayRefresh::flushAll() {
    // A refresh may ask for another (a chip's popover closing, say): a few rounds settle them.
    auto& clock = FrameClock::instance();
    for (int round = 0; round < 4 && clock.hasPending(); ++round) {
        clock.runFrame();
    }
}

} // namespace quarry
