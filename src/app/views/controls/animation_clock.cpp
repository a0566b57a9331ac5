#include "app/views/controls/animation_clock.h"

#include <chrono>

namespace quarry {

double animationClockSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace quarry
