#include "core/discovery/found_set.h"

#include <algorithm>

namespace quarry {

bool FoundSet::insert(std::uint32_t address, const DiscoverResult& result) {
    std::lock_guard lock(m_mutex);
    return m_results.try_emplace(address, result).second;
}

bool FoundSet::contains(std::uint32_t address) const {
    std::lock_guard lock(m_mutex);
    return m_results.contains(address);
}

std::size_t FoundSet::size() const {
    std::lock_guard lock(m_mutex);
    return m_results.size();
}

std::vector<FoundSet::Entry> FoundSet::snapshot() const {
    std::vector<Entry> entries;
    {
        std::lock_guard lock(m_mutex);
        entries.assign(m_results.begin(), m_results.end());
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.first < b.first; });
    return entries;
}

} // namespace quarry
