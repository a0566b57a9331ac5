#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <vector>

namespace quarry {

class RemovedPositions;

// A set of positions into the host list, one bit a position: every shown host of a million
// selected at once takes 125 KB and a pass over their positions, not a million ids in a tree,
// and a copy or a comparison costs what those bytes do. Positions past the last word held are
// not in the set, so hosts appended to the list need nothing. No word past the last one with a
// bit set is held, so equal sets hold equal words.
class SelectedPositions {
public:
    SelectedPositions() = default;
    SelectedPositions(std::initializer_list<std::size_t> positions);
    explicit SelectedPositions(const std::vector<std::size_t>& positions);

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    bool contains(std::size_t position) const;
    // The smallest position held.
    std::optional<std::size_t> first() const;
    // The positions held, ascending; the first `atMost` of them.
    std::vector<std::size_t> positions(std::size_t atMost = kAll) const;
    // Calls `visit(position)` for each position held, ascending, while it returns true.
    template <typename Visit> void forEach(Visit visit) const;

    void insert(std::size_t position);
    // False when `position` was not held.
    bool erase(std::size_t position);
    void clear();
    // Drops the positions from `end` on.
    void keepBelow(std::size_t end);

    // The positions held after the list lost those of `removed`: removed ones go, the others
    // shift down with the list.
    void follow(const RemovedPositions& removed);

    friend bool operator==(const SelectedPositions&, const SelectedPositions&) = default;

    static constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

private:
    static constexpr std::size_t kBits = 64;
    void dropEmptyTail();

    std::vector<std::uint64_t> m_words;
    std::size_t m_count = 0;
};

template <typename Visit> void SelectedPositions::forEach(Visit visit) const {
    for (std::size_t word = 0; word < m_words.size(); ++word) {
        for (std::uint64_t bits = m_words[word]; bits != 0; bits &= bits - 1) {
            if (!visit(word * kBits + static_cast<std::size_t>(std::countr_zero(bits)))) {
                return;
            }
        }
    }
}

} // namespace quarry
