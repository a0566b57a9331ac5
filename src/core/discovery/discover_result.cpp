#include "core/discovery/discover_result.h"

#include <functional>

namespace quarry {

std::size_t DiscoverResultHash::operator()(const DiscoverResult& result) const {
    std::size_t seed = std::hash<std::optional<double>>{}(result.rttMs);
    seed = seed * 31 + std::hash<std::optional<int>>{}(result.ttl);
    return seed * 31 + static_cast<std::size_t>(result.via);
}

} // namespace quarry
