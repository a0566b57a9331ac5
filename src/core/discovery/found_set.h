#pragma once

#include "core/discovery/discover_result.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quarry {

// The addresses one scan has found, each with how it answered first. Shared by the pinger's
// receive thread, the run and its stages; every operation takes the lock for one lookup,
// insertion, count or copy only, never while the caller emits events.
class FoundSet {
public:
    using Entry = std::pair<std::uint32_t, DiscoverResult>;

    // Stores the result only when the address is not there yet: the first finder wins.
    bool insert(std::uint32_t address, const DiscoverResult& result);
    bool contains(std::uint32_t address) const;
    std::size_t size() const;
    // Every entry, ascending by address.
    std::vector<Entry> snapshot() const;

private:
    mutable std::mutex m_mutex;
    std::unordered_map<std::uint32_t, DiscoverResult> m_results;
};

} // namespace quarry
