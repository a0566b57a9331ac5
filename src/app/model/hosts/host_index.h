#pragma once

#include "core/model/host.h"
#include "core/model/uuid.h"

#include <absl/container/flat_hash_map.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace quarry {

class RemovedPositions;

// Where each listed host is, by address and by id, the later of two hosts that share one found;
// and which hosts have a MAC. A host keeps a number while it is listed, and numbers ascend with the
// list's order: removing hosts takes out their numbers alone, and what the others are found under
// stays as it is, so a removal from a million hosts costs what the removed ones do. Addresses in
// their canonical dotted form are held as numbers, in open tables: a million hosts take about 70
// MB, against 130 in tables of nodes.
class HostIndex {
public:
    HostIndex() = default;
    // Numbers are held in 32 bits: once `numberLimit` have been given, the hosts listed are
    // numbered again from their positions.
    explicit HostIndex(std::size_t numberLimit) : m_numberLimit(numberLimit) {}
    // Of a whole list, numbered from its first host.
    static HostIndex of(const std::vector<Host>& hosts);

    std::optional<std::size_t> position(const std::string& ip) const;
    std::optional<std::size_t> position(const Uuid& id) const;
    // No two listed hosts share an address or an id, so each is found under both.
    bool isExact() const;

    void reserve(std::size_t count);
    // A host listed at the end.
    void append(const Host& host);
    // The host at `position` now has another id.
    void idChanged(const Uuid& before, const Uuid& now, std::size_t position);
    // The host at `position` now has this MAC, or none.
    void macChanged(const std::optional<std::string>& mac, std::size_t position);
    // The positions of the hosts whose MAC, in any written form, is `mac`, ascending.
    std::vector<std::size_t> positionsOfMac(const std::string& mac) const;
    // The hosts at these positions of `hosts` are about to be taken out of it. Only an exact
    // index follows a removal: another is made again of the list that is left.
    void remove(const std::vector<Host>& hosts, const RemovedPositions& removed);

private:
    std::optional<std::size_t> positionOf(std::uint32_t number) const;
    void numberAgain();
    void index(const Host& host, std::uint32_t number);
    void forget(const std::string& ip);

    absl::flat_hash_map<std::uint32_t, std::uint32_t> m_byAddress;
    // Addresses written any other way, as a saved scan may hold them.
    std::unordered_map<std::string, std::uint32_t> m_byOtherAddress;
    absl::flat_hash_map<Uuid, std::uint32_t, std::hash<Uuid>> m_byId;
    // The number of the host at each position, ascending.
    std::vector<std::uint32_t> m_numbers;
    // The MAC of the host at each position as a 48-bit number, 0 for none (no MAC parses as
    // zeros): hosts that share one are found in a pass over 8 bytes a host rather than over
    // the hosts.
    std::vector<std::uint64_t> m_macs;
    std::size_t m_next = 0;
    std::size_t m_numberLimit = std::numeric_limits<std::uint32_t>::max();
};

} // namespace quarry
