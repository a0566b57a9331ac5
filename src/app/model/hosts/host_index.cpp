#include "app/model/hosts/host_index.h"

#include "app/model/list/removed_positions.h"

#include <algorithm>

namespace quarry {

HostIndex HostIndex::of(const std::vector<Host>& hosts) {
    HostIndex index;
    index.reserve(hosts.size());
    for (const Host& host : hosts) {
        index.append(host);
    }
    return index;
}

std::optional<std::size_t> HostIndex::position(const std::string& ip) const {
    const auto found = m_byAddress.find(ip);
    return found == m_byAddress.end() ? std::nullopt : positionOf(found->second);
}

std::optional<std::size_t> HostIndex::position(const Uuid& id) const {
    const auto found = m_byId.find(id);
    return found == m_byId.end() ? std::nullopt : positionOf(found->second);
}

bool HostIndex::isExact() const {
    return m_byAddress.size() == m_numbers.size() && m_byId.size() == m_numbers.size();
}

void HostIndex::reserve(std::size_t count) {
    m_byAddress.reserve(count);
    m_byId.reserve(count);
    m_numbers.reserve(count);
}

void HostIndex::append(const Host& host) {
    const std::size_t number = m_next++;
    m_numbers.push_back(number);
    index(host, number);
}

void HostIndex::idChanged(const Uuid& before, const Uuid& now, std::size_t position) {
    m_byId.erase(before);
    m_byId[now] = m_numbers[position];
}

void HostIndex::remove(const std::vector<Host>& hosts, const RemovedPositions& removed) {
    for (const std::size_t position : removed.positions()) {
        m_byAddress.erase(hosts[position].ip);
        m_byId.erase(hosts[position].id);
    }
    removed.eraseFrom(m_numbers);
    if (removed.isLarge()) {
        // Erasing keeps the buckets; those of the hosts removed go too.
        m_byAddress.rehash(0);
        m_byId.rehash(0);
    }
}

std::optional<std::size_t> HostIndex::positionOf(std::size_t number) const {
    if (m_numbers.empty()) {
        return std::nullopt;
    }
    // Until a host is removed from their midst, numbers follow positions one for one.
    const std::size_t first = m_numbers.front();
    if (m_numbers.back() - first == m_numbers.size() - 1) {
        return number >= first && number - first < m_numbers.size() ? std::optional(number - first)
                                                                    : std::nullopt;
    }
    const auto found = std::lower_bound(m_numbers.begin(), m_numbers.end(), number);
    if (found == m_numbers.end() || *found != number) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - m_numbers.begin());
}

void HostIndex::index(const Host& host, std::size_t number) {
    m_byAddress[host.ip] = number;
    m_byId[host.id] = number;
}

} // namespace quarry
