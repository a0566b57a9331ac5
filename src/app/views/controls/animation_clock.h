#pragma once

namespace quarry {

// Seconds on one monotonic clock shared by every time-driven drawing, so that two progress
// bars or radars on screen show the same phase at the same moment.
double animationClockSeconds();

} // namespace quarry
