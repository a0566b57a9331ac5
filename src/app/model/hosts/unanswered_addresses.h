#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace quarry {

// Addresses a run found silent, in the order they were reported, each once. A scan of a /16
// where a few hosts answer leaves some 65,000 of them: as host records they would cost tens of
// MiB and a long stall of the main thread, so they are kept as runs of consecutive addresses
// until someone asks to see them. The engine reports them in the order of its targets, so a
// range scan gives a handful of runs; an imported list in random order gives at worst one per
// address, 8 bytes each, plus a node of the membership map.
class UnansweredAddresses {
public:
    // False when the address is already listed.
    bool insert(std::uint32_t address);
    bool contains(std::uint32_t address) const;
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    // Calls `visit` with each address, in the order of insertion.
    template <typename Visit> void forEach(Visit&& visit) const {
        for (const Run& run : m_runs) {
            for (std::uint64_t offset = 0; offset < run.count; ++offset) {
                visit(static_cast<std::uint32_t>(run.first + offset));
            }
        }
    }

private:
    // `count` consecutive addresses from `first`, as they were inserted.
    struct Run {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };
    void appendToRuns(std::uint32_t address);
    void addToCovered(std::uint32_t address);

    std::vector<Run> m_runs;
    // The same addresses as disjoint, non-touching ascending blocks: first -> last (inclusive).
    std::map<std::uint32_t, std::uint32_t> m_covered;
    std::size_t m_size = 0;
};

} // namespace quarry
