#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <stop_token>

namespace quarry {

// Sorts `values` in pieces, and merges them, checking `stop` between pieces: a million values
// sorted whole hold a worker for a tenth of a second, and the window waits for the worker to
// stop before it changes what the worker reads. False, and `values` in no useful order, when
// asked to stop. With a total order `less`, the result is std::sort's.
template <typename T, typename Less>
bool stoppableSort(std::span<T> values, Less less, const std::stop_token& stop) {
    constexpr std::size_t kPiece = std::size_t(1) << 15;
    const std::size_t count = values.size();
    for (std::size_t first = 0; first < count; first += kPiece) {
        if (stop.stop_requested()) {
            return false;
        }
        std::sort(values.begin() + first, values.begin() + std::min(count, first + kPiece), less);
    }
    if (count <= kPiece) {
        return true;
    }
    // Left unset: its pages are touched by the merges, between which the sort can stop.
    const auto spare = std::make_unique_for_overwrite<T[]>(count);
    T* from = values.data();
    T* to = spare.get();
    for (std::size_t width = kPiece; width < count; width *= 2) {
        for (std::size_t first = 0; first < count; first += 2 * width) {
            if (stop.stop_requested()) {
                return false;
            }
            const std::size_t middle = std::min(count, first + width);
            const std::size_t last = std::min(count, first + 2 * width);
            std::merge(from + first, from + middle, from + middle, from + last, to + first, less);
        }
        std::swap(from, to);
    }
    if (from != values.data()) {
        std::copy(from, from + count, values.data());
    }
    return true;
}

} // namespace quarry
