#include "app/views/frame_ticker.h"

#include <utility>

namespace quarry {

FrameTicker::FrameTicker(std::function<void()> tick, QObject* parent)
    : QAbstractAnimation(parent), m_tick(std::move(tick)) {}

} // namespace quarry
