#pragma once

#include <cstddef>
#include <memory>
#include <thread>
#include <utility>

namespace quarry {

// Frees what it is handed on a worker, one handover after another, and gives the pages back to
// the system: a million hosts take longer to free than a frame lasts. Waits for the last
// handover when destroyed. Handed over from one thread only.
class Disposal {
public:
    // Fewer entries than this are freed at once: a worker costs more than they do.
    static constexpr std::size_t worthAWorker = 4096;

    Disposal() = default;
    ~Disposal();
    Disposal(const Disposal&) = delete;
    Disposal& operator=(const Disposal&) = delete;

    // One for whatever has no owner of its own to outlive the freeing; it waits at exit.
    static Disposal& background();

    void operator()(std::shared_ptr<const void> garbage);
    // Gives the pages freed so far back to the system on the worker, after what was handed over
    // before: a heap that a large list or a large removal left in pieces takes longer than a
    // frame to walk.
    void giveBack();

    template <typename T> void handOver(T value) {
        (*this)(std::make_shared<const T>(std::move(value)));
    }

    // For a worker of its own that has just let go of something large: gives the pages back
    // from that thread, where the wait holds no one up.
    static void giveBackHere();

private:
    // Frees `garbage`, if any, then gives the pages back, after the handovers before.
    void freeLater(std::shared_ptr<const void> garbage);

    std::jthread m_worker;
};

} // namespace quarry
