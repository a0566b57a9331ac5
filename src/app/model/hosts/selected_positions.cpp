#include "app/model/hosts/selected_positions.h"

#include "app/model/list/removed_positions.h"

#include <algorithm>

namespace quarry {

SelectedPositions::SelectedPositions(std::initializer_list<std::size_t> positions) {
    for (const std::size_t position : positions) {
        insert(position);
    }
}

SelectedPositions::SelectedPositions(const std::vector<std::size_t>& positions) {
    for (const std::size_t position : positions) {
        insert(position);
    }
}

bool SelectedPositions::contains(std::size_t position) const {
    const std::size_t word = position / kBits;
    return word < m_words.size() && (m_words[word] >> (position % kBits) & 1u) != 0;
}

std::optional<std::size_t> SelectedPositions::first() const {
    std::optional<std::size_t> found;
    forEach([&found](std::size_t position) {
        found = position;
        return false;
    });
    return found;
}

std::vector<std::size_t> SelectedPositions::positions(std::size_t atMost) const {
    std::vector<std::size_t> held;
    held.reserve(std::min(atMost, m_count));
    forEach([&](std::size_t position) {
        if (held.size() == atMost) {
            return false;
        }
        held.push_back(position);
        return true;
    });
    return held;
}

void SelectedPositions::insert(std::size_t position) {
    const std::size_t word = position / kBits;
    if (word >= m_words.size()) {
        m_words.resize(word + 1);
    }
    const std::uint64_t bit = std::uint64_t{1} << (position % kBits);
    m_count += (m_words[word] & bit) == 0;
    m_words[word] |= bit;
}

bool SelectedPositions::erase(std::size_t position) {
    if (!contains(position)) {
        return false;
    }
    m_words[position / kBits] &= ~(std::uint64_t{1} << (position % kBits));
    --m_count;
    dropEmptyTail();
    return true;
}

void SelectedPositions::clear() {
    // A fresh vector, so that the room of a large selection goes with it.
    m_words = std::vector<std::uint64_t>();
    m_count = 0;
}

void SelectedPositions::keepBelow(std::size_t end) {
    const std::size_t words = (end + kBits - 1) / kBits;
    if (words > m_words.size() || (words == m_words.size() && end % kBits == 0)) {
        return; // nothing held from `end` on
    }
    m_words.resize(words);
    if (end % kBits != 0) {
        m_words.back() &= (std::uint64_t{1} << (end % kBits)) - 1;
    }
    m_count = 0;
    for (const std::uint64_t word : m_words) {
        m_count += static_cast<std::size_t>(std::popcount(word));
    }
    dropEmptyTail();
}

void SelectedPositions::follow(const RemovedPositions& removed) {
    const auto& gone = removed.positions();
    if (m_count == 0 || gone.empty()) {
        return;
    }
    // Both ascend: one walk over the positions held and those removed.
    SelectedPositions kept;
    kept.m_words.reserve(m_words.size());
    auto next = gone.begin();
    forEach([&](std::size_t position) {
        while (next != gone.end() && *next < position) {
            ++next;
        }
        if (next == gone.end() || *next != position) {
            kept.insert(position - static_cast<std::size_t>(next - gone.begin()));
        }
        return true;
    });
    *this = std::move(kept);
}

void SelectedPositions::dropEmptyTail() {
    while (!m_words.empty() && m_words.back() == 0) {
        m_words.pop_back();
    }
    if (m_count == 0) {
        clear();
    }
}

} // namespace quarry
