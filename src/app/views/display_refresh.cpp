#include "app/views/display_refresh.h"

#include <utility>

#include "app/views/frame_clock.h"

namespace quarry {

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
    FrameClock::instance().add(this, [this] { run(); });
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
