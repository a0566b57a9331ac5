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
// (RFC 6762 section 5 and 10); TTLs are capped at kMaxTtl. A goodbye (TTL 0) and a cache-flush
// answer make the records they replace expire one second later, and so does a record that failed
// to answer two queries that asked for it (passive failure detection, section 10.5), ten seconds
// after the second. The cache holds at most `capacity` records: when it is full, the sender that
// holds the most records gives up the one closest to its expiry, so a flood from one host
// replaces that host's own records and not other devices' services.
class MdnsCache {
public:
    using Clock = std::chrono::steady_clock;

    // Longer TTLs are cut to this (75 minutes, what responders give their service records).
    static constexpr std::uint32_t kMaxTtl = 4500;

    struct Entry {
        int interfaceIndex = 0;
        std::uint32_t source = 0; // IPv4 address of the last sender, host order
        DnsRecord record;
        Clock::time_point received;
        Clock::time_point expires;
        std::uint32_t originalTtl = 0;
        int refreshes = 0; // refresh queries sent for this record (at 80 % and 90 % of its TTL)
        int unansweredQueries = 0; // queries for it seen since it was last heard
    };

    explicit MdnsCache(std::size_t capacity = 4096) : m_capacity(capacity) {}

    // Adds or refreshes the A, PTR, SRV and TXT records of a response from `source`; others are
    // ignored.
    void add(int interfaceIndex, std::uint32_t source, const DnsRecord& record,
             Clock::time_point now);
    // A multicast question asked on an interface (by us or by another querier), with the records
    // its asker listed as known: every cached record that its responder should multicast in
    // answer counts one unanswered query until it is heard again.
    void queried(int interfaceIndex, const DnsQuestion& question,
                 const std::vector<DnsRecord>& knownAnswers, Clock::time_point now);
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

    using ExpiryOrder = std::set<std::pair<Clock::time_point, Key>>;

    void index(const Key& key, const Entry& entry);
    void unindex(const Key& key, const Entry& entry);
    void setExpiry(const Key& key, Entry& entry, Clock::time_point expires);
    void setSource(const Key& key, Entry& entry, std::uint32_t source);
    void erase(std::map<Key, Entry>::iterator it);
    void makeRoomFor(std::uint32_t source);

    std::size_t m_capacity;
    std::map<Key, Entry> m_entries;
    ExpiryOrder m_byExpiry;
    std::map<std::uint32_t, ExpiryOrder> m_bySource;
    std::set<std::pair<std::size_t, std::uint32_t>> m_sourcesBySize; // (records held, source)
    std::uint64_t m_version = 0;
};

} // namespace quarry::mdns
