#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <system_error>
#include <thread>
#include <type_traits>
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

    // Lists whose entries past the first removed one hold more bytes than this are moved by
    // several threads: one thread moves half a million hosts in about 30 ms, bound by memory,
    // and a few together share the work out.
    static constexpr std::size_t kBytesMovedInParallel = std::size_t{16} << 20;
    static constexpr std::size_t kMovers = 4;

    // Takes the removed entries out of `items`, a list by position, keeping the order of the
    // rest; positions past its end are ignored. After a large removal, a list left with more
    // than half its room unused is moved to one of its size.
    template <typename List> void eraseFrom(List& items) const {
        if (m_removed.empty() || m_removed.front() >= items.size()) {
            return;
        }
        if constexpr (std::is_same_v<List, std::vector<bool>>) {
            closeFrom(items, m_removed.front(), items.size(), nullptr);
        } else if (movedInParallel(items)) {
            closeInParallel(items);
        } else {
            closeFrom(items, m_removed.front(), items.size(), nullptr);
        }
        items.resize(items.size() - removedBefore(items.size()));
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
    // One pass: a million shown positions follow one deletion in the window's turn.
    void follow(std::vector<std::size_t>& positions) const {
        std::size_t kept = 0;
        for (const std::size_t position : positions) {
            const std::size_t before = removedBefore(position);
            if (before == m_removed.size() || m_removed[before] != position) {
                positions[kept++] = position - before;
            }
        }
        positions.resize(kept);
        if (isLarge()) {
            fit(positions);
        }
    }

private:
    // How many removed positions come before `position`.
    std::size_t removedBefore(std::size_t position) const {
        return static_cast<std::size_t>(
            std::lower_bound(m_removed.begin(), m_removed.end(), position) - m_removed.begin());
    }

    template <typename List> bool movedInParallel(const List& items) const {
        // A large removal moves entries out of the way anyway, and its entries set aside below
        // would grow with it.
        return !isLarge() &&
               (items.size() - m_removed.front()) * sizeof(typename List::value_type) >
                   kBytesMovedInParallel;
    }

    // Moves each entry left in [begin, end) to where it goes after the removal, in order. The
    // entries that go below `begin` are moved into `setAside` first when given: another mover
    // may still be reading there.
    template <typename List>
    void closeFrom(List& items, std::size_t begin, std::size_t end,
                   std::vector<typename List::value_type>* setAside) const {
        auto next = std::lower_bound(m_removed.begin(), m_removed.end(), begin);
        std::size_t write = begin - static_cast<std::size_t>(next - m_removed.begin());
        for (std::size_t read = begin; read < end; ++read) {
            if (next != m_removed.end() && *next == read) {
                ++next;
                continue;
            }
            if (setAside && write < begin) {
                setAside->push_back(std::move(items[read]));
                ++write;
                continue;
            }
            items[write++] = std::move(items[read]);
        }
    }

    // Splits the entries past the first removed one into one stretch per mover. Each mover
    // writes within its own stretch, the entries that go below it set aside; those are put in
    // place once every mover is done, where the mover before has stopped writing.
    template <typename List> void closeInParallel(List& items) const {
        const std::size_t first = m_removed.front();
        const std::size_t length = items.size() - first;
        std::vector<std::size_t> bounds;
        for (std::size_t mover = 0; mover <= kMovers; ++mover) {
            bounds.push_back(first + length * mover / kMovers);
        }
        std::vector<std::vector<typename List::value_type>> setAside(kMovers);
        {
            std::vector<std::jthread> movers;
            for (std::size_t mover = 1; mover < kMovers; ++mover) {
                const auto move = [&, mover] {
                    closeFrom(items, bounds[mover], bounds[mover + 1], &setAside[mover]);
                };
                try {
                    movers.emplace_back(move);
                } catch (const std::system_error&) {
                    move(); // no thread to be had: this one moves that stretch too
                }
            }
            closeFrom(items, bounds[0], bounds[1], nullptr);
        }
        for (std::size_t mover = 1; mover < kMovers; ++mover) {
            std::size_t write = bounds[mover] - removedBefore(bounds[mover]);
            for (auto& entry : setAside[mover]) {
                items[write++] = std::move(entry);
            }
        }
    }

    const std::vector<std::size_t>& m_removed;
};

} // namespace quarry
