#pragma once

#include <atomic>

namespace quarry {

// A claim that succeeds once: the owner of a waiting caller gives one to every callback that may
// resume it (a reply, a failed send, a time-out), and only the first to claim resumes.
class ResumeOnce {
public:
    // True for the first caller only; thread-safe.
    bool claim();

private:
    std::atomic<bool> m_fired{false};
};

} // namespace quarry
