#include "app/model/hosts/host_index.h"

#include "app/model/list/removed_positions.h"
#include "core/model/ipv4.h"
#include "core/model/mac_address.h"

#include <algorithm>
#include <numeric>

namespace quarry {

namespace {

std::uint64_t macNumber(const std::optional<std::string>& text) {
    if (!text) {
        return 0;
    }
    std::uint64_t number = 0;
    // The engine's canonical form is read as it stands: parsing a million would hold an open.
    if (MACAddress::isCanonical(*text)) {
        for (std::size_t i = 0; i < text->size(); i += 3) {
            const auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
            number = number << 8 |
                     static_cast<std::uint64_t>(digit((*text)[i]) << 4 | digit((*text)[i + 1]));
        }
        return number;
    }
    if (const auto mac = MACAddress::parse(*text)) {
        for (const std::uint8_t byte : mac->bytes()) {
            number = number << 8 | byte;
        }
    }
    return number;
}

template <typename Table, typename Key>
std::optional<std::uint32_t> numberIn(const Table& table, const Key& key) {
    const auto found = table.find(key);
    return found == table.end() ? std::nullopt : std::optional(found->second);
}

} // namespace

HostIndex HostIndex::of(const std::vector<Host>& hosts) {
    HostIndex index;
    index.reserve(hosts.size());
    for (const Host& host : hosts) {
        index.append(host);
    }
    return index;
}

std::optional<std::size_t> HostIndex::position(const std::string& ip) const {
    const auto address = IPv4::canonical(ip);
    const auto number = address ? numberIn(m_byAddress, *address) : numberIn(m_byOtherAddress, ip);
    return number ? positionOf(*number) : std::nullopt;
}

std::optional<std::size_t> HostIndex::position(const Uuid& id) const {
    const auto number = numberIn(m_byId, id);
    return number ? positionOf(*number) : std::nullopt;
}

bool HostIndex::isExact() const {
    return m_byAddress.size() + m_byOtherAddress.size() == m_numbers.size() &&
           m_byId.size() == m_numbers.size();
}

void HostIndex::reserve(std::size_t count) {
    m_byAddress.reserve(count);
    m_byId.reserve(count);
    m_numbers.reserve(count);
    m_macs.reserve(count);
}

void HostIndex::append(const Host& host) {
    if (m_next == m_numberLimit) {
        numberAgain();
    }
    const auto number = static_cast<std::uint32_t>(m_next++);
    m_numbers.push_back(number);
    m_macs.push_back(macNumber(host.mac));
    index(host, number);
}

void HostIndex::idChanged(const Uuid& before, const Uuid& now, std::size_t position) {
    m_byId.erase(before);
    m_byId[now] = m_numbers[position];
}

void HostIndex::macChanged(const std::optional<std::string>& mac, std::size_t position) {
    m_macs[position] = macNumber(mac);
}

std::vector<std::size_t> HostIndex::positionsOfMac(const std::string& mac) const {
    std::vector<std::size_t> positions;
    const std::uint64_t number = macNumber(mac);
    if (number == 0) {
        return positions;
    }
    for (std::size_t position = 0; position < m_macs.size(); ++position) {
        if (m_macs[position] == number) {
            positions.push_back(position);
        }
    }
    return positions;
}

void HostIndex::remove(const std::vector<Host>& hosts, const RemovedPositions& removed) {
    for (const std::size_t position : removed.positions()) {
        forget(hosts[position].ip);
        m_byId.erase(hosts[position].id);
    }
    removed.eraseFrom(m_numbers);
    removed.eraseFrom(m_macs);
    if (removed.isLarge()) {
        // Erasing keeps the room; that of the hosts removed goes too.
        m_byAddress.rehash(0);
        m_byOtherAddress.rehash(0);
        m_byId.rehash(0);
    }
}

std::optional<std::size_t> HostIndex::positionOf(std::uint32_t number) const {
    if (m_numbers.empty()) {
        return std::nullopt;
    }
    // Until a host is removed from their midst, numbers follow positions one for one.
    const std::uint32_t first = m_numbers.front();
    if (m_numbers.back() - first == m_numbers.size() - 1) {
        return number >= first && number - first < m_numbers.size()
                   ? std::optional<std::size_t>(number - first)
                   : std::nullopt;
    }
    const auto found = std::lower_bound(m_numbers.begin(), m_numbers.end(), number);
    if (found == m_numbers.end() || *found != number) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - m_numbers.begin());
}

void HostIndex::numberAgain() {
    // Entries of hosts no longer listed go; the others take their position as their number.
    const auto renumber = [this](auto& table) {
        for (auto entry = table.begin(); entry != table.end();) {
            if (const auto position = positionOf(entry->second)) {
                entry->second = static_cast<std::uint32_t>(*position);
                ++entry;
            } else {
                table.erase(entry++);
            }
        }
    };
    renumber(m_byAddress);
    renumber(m_byOtherAddress);
    renumber(m_byId);
    std::iota(m_numbers.begin(), m_numbers.end(), std::uint32_t{0});
    m_next = m_numbers.size();
}

void HostIndex::index(const Host& host, std::uint32_t number) {
    if (const auto address = IPv4::canonical(host.ip)) {
        m_byAddress[*address] = number;
    } else {
        m_byOtherAddress[host.ip] = number;
    }
    m_byId[host.id] = number;
}

void HostIndex::forget(const std::string& ip) {
    if (const auto address = IPv4::canonical(ip)) {
        m_byAddress.erase(*address);
    } else {
        m_byOtherAddress.erase(ip);
    }
}

} // namespace quarry
