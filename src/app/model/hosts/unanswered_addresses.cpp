#include "app/model/hosts/unanswered_addresses.h"

#include <iterator>

namespace quarry {

bool UnansweredAddresses::insert(std::uint32_t address) {
    if (contains(address)) {
        return false;
    }
    appendToRuns(address);
    addToCovered(address);
    ++m_size;
    return true;
}

bool UnansweredAddresses::contains(std::uint32_t address) const {
    auto after = m_covered.upper_bound(address);
    if (after == m_covered.begin()) {
        return false;
    }
    return address <= std::prev(after)->second;
}

void UnansweredAddresses::appendToRuns(std::uint32_t address) {
    if (!m_runs.empty()) {
        Run& last = m_runs.back();
        if (std::uint64_t(last.first) + last.count == address) {
            ++last.count;
            return;
        }
    }
    m_runs.push_back({address, 1});
}

void UnansweredAddresses::addToCovered(std::uint32_t address) {
    // The address is in no block: it may extend the block before it, the one after it, or
    // join both.
    auto after = m_covered.upper_bound(address);
    const bool joinsAfter = after != m_covered.end() && std::uint64_t(address) + 1 == after->first;
    if (after != m_covered.begin()) {
        auto before = std::prev(after);
        if (std::uint64_t(before->second) + 1 == address) {
            before->second = joinsAfter ? after->second : address;
            if (joinsAfter) {
                m_covered.erase(after);
            }
            return;
        }
    }
    if (joinsAfter) {
        const std::uint32_t last = after->second;
        m_covered.erase(after);
        m_covered.emplace(address, last);
        return;
    }
    m_covered.emplace(address, address);
}

} // namespace quarry
