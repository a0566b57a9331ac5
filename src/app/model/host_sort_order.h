#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace quarry {

struct Host;

// What one comparator of the device list reads from a host.
enum class SortField {
    ipNumeric,     // the address as a number (0 for a text that is not an address)
    name,          // displayName()
    vendor,        // vendor
    mac,           // mac as stored
    openPortCount, // number of open ports
    latency,       // rttMs
};

struct SortComparator {
    SortField field = SortField::ipNumeric;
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
// lack it are equal under that comparator.
//
// Collating a text is the costly part, so each text's collation key is computed once and kept
// for later sorts (a search keystroke re-sorts the same names) until the language changes or
// the cache grows past a few full lists. Main thread only, like the list.
class HostSorter {
public:
    HostSorter();
    ~HostSorter();
    HostSorter(HostSorter&&) noexcept;
    HostSorter& operator=(HostSorter&&) noexcept;

    // Sorts positions into `hosts`, stably.
    void sort(const std::vector<Host>& hosts, std::vector<std::size_t>& positions,
              const SortOrder& order);

private:
    class CollationKeys;

    std::unique_ptr<CollationKeys> m_keys;
};

} // namespace quarry
