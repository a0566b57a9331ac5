#pragma once

namespace quarry {

// Seconds on one monotonic clock shared by every time-driven drawing, so that two progress
// bars or radars on screen show the same phase at the same moment.
double animationClockSeconds();

// Frames of the time-driven drawings are at least this far apart (30 a second).
inline constexpr int kAnimationFrameMs = 33;

} // namespace quarry
