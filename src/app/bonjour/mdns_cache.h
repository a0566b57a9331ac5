#pragma once

#include "app/bonjour/dns_message.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace quarry::mdns {

// The records heard on the local link, per receiving interface, until their TTL runs out
// (RFC 6762 section 5 and 10). A goodbye (TTL 0) and a cache-flush answer make the records they
// replace expire one second later. The cache holds at most `capacity` records: when a flood of
// answers fills it, the record closest to its expiry makes room, so memory stays bounded.
class MdnsCache {
public:
    using Clock = std::chrono::steady_clock;

    struct Entry {
        int interfaceIndex = 0;
        DnsRecord record;
        Clock::time_point received;
        Clock::time_point expires;
        std::uint32_t originalTtl = 0;
        int refreshes = 0; // refresh queries sent for this record (at 80 % and 90 % of its TTL)
    };

    explicit MdnsCache(std::size_t capacity = 4096) : m_capacity(capacity) {}

    // Adds or refreshes the A, PTR, SRV and TXT records of a response; others are ignored.
    void add(int interfaceIndex, const DnsRecord& record, Clock::time_point now);
    // Drops the records whose time is up.
    void expire(Clock::time_point now);
    // Records of one name and type, on one interface (or on every one when interfaceIndex < 0).
    std::vector<const Entry*> find(const DnsName& name, std::uint16_t type,
                                   int interfaceIndex = -1) const;
    // Names and types whose records have passed 80 % or 90 % of their TTL since the last call;
    // asking again keeps them alive (RFC 6762 section 5.2).
    std::vector<std::pair<DnsName, std::uint16_t>> refreshDue(Clock::time_point now);

    std::size_t size() const { return m_entries.size(); }
    // Grows at every change of the cache's contents.
    std::uint64_t version() const { return m_version; }

private:
    // (name key, type, interface, rdata key): records of one name and type sit side by side.
    using Key = std::tuple<std::string, std::uint16_t, int, std::string>;

    void setExpiry(const Key& key, Entry& entry, Clock::time_point expires);
    void erase(std::map<Key, Entry>::iterator it);

    std::size_t m_capacity;
    std::map<Key, Entry> m_entries;
    std::set<std::pair<Clock::time_point, Key>> m_byExpiry;
    std::uint64_t m_version = 0;
};

} // namespace quarry::mdns
