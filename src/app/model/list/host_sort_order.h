#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <vector>

#include "app/model/list/sort_key.h"

namespace quarry {

struct Host;
class RemovedPositions;

struct SortComparator {
    SortKey key = SortKey::ip;
    bool forward = true;

    friend bool operator==(const SortComparator&, const SortComparator&) = default;
};

// Comparators applied lexicographically: the next one decides only between hosts that all
// earlier ones find equal; hosts equal under all of them keep their list order.
using SortOrder = std::vector<SortComparator>;

// The address ascending: the list's order until the user picks a column.
SortOrder defaultSortOrder();

// Sorts the device list by a SortOrder. Texts compare in the current language's natural order
// (TextCollation::naturalOrder). A host without the value (no name, vendor, MAC or latency)
// comes after every host that has it going forward, and before them in reverse; hosts that both
// lack it are equal under that comparator, and hosts equal under every comparator keep their
// list order.
//
// Collating a text is the costly part, so each host's keys (its address as a number, and the
// collated place of its name, vendor and MAC among all texts of that field) are made when the
// host is assigned, that is when it arrives or changes, and a sort only reads them. The keys
// follow positions in the host list: assign() every appended or changed host, assignAll() after
// the list is replaced. A change of language makes them again at the next sort. One thread at a
// time: a large list's keys may be made on a worker and the sorter handed to the main thread.
class HostSorter {
public:
    HostSorter();
    ~HostSorter();
    HostSorter(HostSorter&&) noexcept;
    HostSorter& operator=(HostSorter&&) noexcept;

    // The keys of the host at `position` (appended, or changed in place).
    void assign(std::size_t position, const Host& host);
    // Follows hosts taken out of the list; the others keep their keys.
    void remove(const RemovedPositions& removed);
    // The keys of every host, for a list replaced as a whole.
    void assignAll(const std::vector<Host>& hosts);

    // Sorts positions into `hosts`. False, the positions in no useful order, when `stop` asks
    // it to stop first (a worker's sort of a million hosts stops within a few milliseconds).
    bool sort(const std::vector<Host>& hosts, std::vector<std::size_t>& positions,
              const SortOrder& order, const std::stop_token& stop = {});
    // How many keys and collated texts it holds: what freeing it costs.
    std::size_t size() const;

    // Puts `added` (positions not in `sorted`) into `sorted`, which is already in that order:
    // the result is what sort() gives for both together.
    void insert(const std::vector<Host>& hosts, std::vector<std::size_t>& sorted,
                std::vector<std::size_t> added, const SortOrder& order);

private:
    class Keys;

    std::unique_ptr<Keys> m_keys;
};

} // namespace quarry
