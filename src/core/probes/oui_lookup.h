#pragma once

// The maker of a network card from its MAC address, from the IEEE registry of MA-L, MA-M and
// MA-S blocks that ships as vendors.json.

#include "core/model/vendor_status.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quarry {

class OUILookup {
public:
    // Registry key (upper-case hex digits of the block) -> organisation name.
    using Assignments = std::unordered_map<std::string, std::string>;

    // The process-wide registry, loaded from the first readable of `candidatePaths()` on first
    // use (thread-safe); immutable afterwards, so any thread may resolve without a lock.
    static const OUILookup& shared();

    // Where vendors.json is looked for, in order: share/quarrymap/ beside the executable's
    // folder (the install tree and the application folder: bin/quarrymap next to
    // share/quarrymap/), then the file generated in the build tree.
    static std::vector<std::filesystem::path> candidatePaths();

    // The first candidate that can be read decides: a file that does not decode, has a version
    // other than 1 or an empty map gives an unavailable registry, and no later file is tried.
    static OUILookup load(std::span<const std::filesystem::path> candidates);

    // A registry from three maps (MA-S, MA-M, MA-L); available whatever they hold.
    OUILookup(Assignments mas, Assignments mam, Assignments mal);

    // Vendor and status of an optional MAC text: the address kind is judged before the
    // registry's availability; MA-S beats MA-M beats MA-L.
    VendorResolution resolve(const std::optional<std::string_view>& mac) const;
    std::optional<std::string> vendor(std::string_view mac) const;

    bool isAvailable() const { return m_available; }
    std::size_t entryCount() const { return m_mal.size() + m_mam.size() + m_mas.size(); }

    // "F01898000001" for any accepted MAC text, "" for text that is not a MAC address.
    static std::string normalizedHex(std::string_view mac);

private:
    OUILookup() = default;

    // One block size: the accepted keys as numbers, sorted for binary search, each pointing at
    // its name in the registry's shared text arena (no allocation per entry, so loading stays
    // fast). Keys that can never match (wrong length, lower case, separators) are only counted.
    struct Entry {
        std::uint64_t key;
        std::uint32_t offset;
        std::uint32_t length;
    };
    struct Table {
        std::size_t digits = 0;
        std::vector<Entry> entries;
        std::vector<std::string> unmatchable;
        std::size_t size() const { return entries.size() + unmatchable.size(); }
    };

    void add(Table& table, std::string_view key, std::string_view name);
    static void finish(Table& table);
    std::optional<std::string> find(const Table& table, std::uint64_t key) const;
    friend class RegistryReader;

    Table m_mal{6, {}, {}};
    Table m_mam{7, {}, {}};
    Table m_mas{9, {}, {}};
    std::string m_names;
    bool m_available = false;
};

} // namespace quarry
