#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace quarry {

// Entries taken out of a list at once, by their ascending positions: where the entries left
// move to, so that whatever keeps positions into the list follows the removal without being
// made again.
class RemovedPositions {
public:
    explicit RemovedPositions(const std::vector<std::size_t>& removed) : m_removed(removed) {}

    const std::vector<std::size_t>& positions() const { return m_removed; }
    bool contains(std::size_t position) const {
        return std::binary_search(m_removed.begin(), m_removed.end(), position);
    }
    // Where a position left in the list is after the removal.
    std::size_t shifted(std::size_t position) const {
        const auto before = std::lower_bound(m_removed.begin(), m_removed.end(), position);
        return position - static_cast<std::size_t>(before - m_removed.begin());
    }

    // A removal of more entries than this is large: the lists it leaves with more than half their
    // room unused give that room back (hosts selected and removed would otherwise hold their
    // memory for as long as the list lives). Smaller removals keep the room a run reserved.
    static constexpr std::size_t kLargeRemoval = 4096;

    bool isLarge() const { return m_removed.size() > kLargeRemoval; }

    // Takes the removed entries out of `items`, a list by position, keeping the order of the
    // rest; positions past its end are ignored. After a large removal, a list left with more
    // than half its room unused is moved to one of its size.
    template <typename List> void eraseFrom(List& items) const {
        if (m_removed.empty() || m_removed.front() >= items.size()) {
            return;
        }
        std::size_t write = m_removed.front();
        auto next = m_removed.begin();
        for (std::size_t read = write; read < items.size(); ++read) {
            if (next != m_removed.end() && *next == read) {
                ++next;
                continue;
            }
            items[write++] = std::move(items[read]);
        }
        items.resize(write);
        if (isLarge()) {
            fit(items);
        }
    }

    // Moves `items` to a list of its size if more than half its room is unused.
    template <typename List> static void fit(List& items) {
        if (items.capacity() - items.size() > items.size()) {
            List(std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()))
                .swap(items);
        }
    }

    // Positions into the list after the removal: those removed are dropped, the rest shifted.
    void follow(std::vector<std::size_t>& positions) const {
        std::erase_if(positions, [this](std::size_t position) { return contains(position); });
        for (std::size_t& position : positions) {
            position = shifted(position);
        }
        if (isLarge()) {
            fit(positions);
        }
    }

private:
    const std::vector<std::size_t>& m_removed;
};

} // namespace quarry
