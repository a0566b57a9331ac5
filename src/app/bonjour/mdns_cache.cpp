#include "app/bonjour/mdns_cache.h"

#include <algorithm>
#include <variant>

namespace quarry::mdns {

namespace {

constexpr auto kGrace = std::chrono::seconds(1);
// Passive failure detection: after this many unanswered queries, the responder has this long.
constexpr int kUnansweredQueriesBeforeFlush = 2;
constexpr auto kAnswerWait = std::chrono::seconds(10);

std::string rdataKey(const RecordData& data) {
    std::string out;
    if (const auto* ip = std::get_if<Ipv4Bytes>(&data)) {
        out.assign(ip->begin(), ip->end());
    } else if (const auto* target = std::get_if<DnsName>(&data)) {
        out = target->key();
    } else if (const auto* srv = std::get_if<SrvData>(&data)) {
        out = std::to_string(srv->priority) + '/' + std::to_string(srv->weight) + '/' +
              std::to_string(srv->port) + '/' + srv->target.key();
    } else if (const auto* txt = std::get_if<TxtStrings>(&data)) {
        for (const auto& s : *txt) {
            out += std::to_string(s.size());
            out += ':';
            out += s;
        }
    }
    return out;
}

bool isCachedType(std::uint16_t type) {
    return type == rrtype::A || type == rrtype::PTR || type == rrtype::SRV || type == rrtype::TXT;
}

// RFC 6762 section 7.1: a responder does not repeat an answer the asker says it knows.
bool isKnownAnswer(const DnsRecord& record, const std::string& rdata,
                   const std::vector<DnsRecord>& knownAnswers) {
    return std::any_of(knownAnswers.begin(), knownAnswers.end(), [&](const DnsRecord& known) {
        return known.type == record.type && known.name.sameAs(record.name) &&
               rdataKey(known.data) == rdata;
    });
}

} // namespace

void MdnsCache::index(const Key& key, const Entry& entry) {
    m_byExpiry.insert({entry.expires, key});
    auto& own = m_bySource[entry.source];
    m_sourcesBySize.erase({own.size(), entry.source});
    own.insert({entry.expires, key});
    m_sourcesBySize.insert({own.size(), entry.source});
}

void MdnsCache::unindex(const Key& key, const Entry& entry) {
    m_byExpiry.erase({entry.expires, key});
    const auto own = m_bySource.find(entry.source);
    m_sourcesBySize.erase({own->second.size(), entry.source});
    own->second.erase({entry.expires, key});
    if (own->second.empty()) {
        m_bySource.erase(own);
    } else {
        m_sourcesBySize.insert({own->second.size(), entry.source});
    }
}

void MdnsCache::setExpiry(const Key& key, Entry& entry, Clock::time_point expires) {
    unindex(key, entry);
    entry.expires = expires;
    index(key, entry);
}

void MdnsCache::setSource(const Key& key, Entry& entry, std::uint32_t source) {
    unindex(key, entry);
    entry.source = source;
    index(key, entry);
}

void MdnsCache::erase(std::map<Key, Entry>::iterator it) {
    unindex(it->first, it->second);
    m_entries.erase(it);
    ++m_version;
}

void MdnsCache::makeRoomFor(std::uint32_t source) {
    if (m_entries.size() < m_capacity || m_sourcesBySize.empty()) {
        return;
    }
    // The largest holder gives one up; among equals the sender itself, so that a host flooding
    // the cache only ever replaces its own records.
    const std::size_t most = m_sourcesBySize.rbegin()->first;
    const auto own = m_bySource.find(source);
    const std::uint32_t victim = own != m_bySource.end() && own->second.size() == most
                                     ? source
                                     : m_sourcesBySize.rbegin()->second;
    erase(m_entries.find(m_bySource.at(victim).begin()->second));
}

void MdnsCache::add(int interfaceIndex, std::uint32_t source, const DnsRecord& record,
                    Clock::time_point now) {
    if (!isCachedType(record.type) || record.rrclass != kClassIN ||
        std::holds_alternative<std::monostate>(record.data)) {
        return;
    }
    const std::uint32_t ttl = std::min(record.ttl, kMaxTtl);
    const std::string nameKey = record.name.key();
    Key key{nameKey, record.type, interfaceIndex, rdataKey(record.data)};

    // PTR records of DNS-SD are shared by every responder of a type: a cache-flush bit on one
    // (against RFC 6762 section 10.2) must not wipe the other responders' instances.
    if (record.cacheFlush && record.ttl > 0 && record.type != rrtype::PTR) {
        // The sender owns this name and type: what it no longer lists goes after a second.
        auto it = m_entries.lower_bound(Key{nameKey, record.type, interfaceIndex, std::string()});
        for (; it != m_entries.end() && std::get<0>(it->first) == nameKey &&
               std::get<1>(it->first) == record.type && std::get<2>(it->first) == interfaceIndex;
             ++it) {
            if (it->first != key && now - it->second.received > kGrace &&
                it->second.expires > now + kGrace) {
                setExpiry(it->first, it->second, now + kGrace);
            }
        }
    }

    auto it = m_entries.find(key);
    if (ttl == 0) {
        if (it != m_entries.end() && it->second.expires > now + kGrace) {
            setExpiry(key, it->second, now + kGrace);
        }
        return;
    }
    const auto expires = now + std::chrono::seconds(ttl);
    if (it != m_entries.end()) {
        Entry& entry = it->second;
        entry.received = now;
        entry.record.ttl = ttl;
        entry.originalTtl = ttl;
        entry.refreshes = 0;
        entry.unansweredQueries = 0;
        setSource(key, entry, source);
        setExpiry(key, entry, expires);
        return;
    }
    makeRoomFor(source);
    Entry entry{interfaceIndex, source, record, now, expires, ttl, 0, 0};
    entry.record.ttl = ttl;
    index(key, entry);
    m_entries.emplace(std::move(key), std::move(entry));
    ++m_version;
}

void MdnsCache::queried(int interfaceIndex, const DnsQuestion& question,
                        const std::vector<DnsRecord>& knownAnswers, Clock::time_point now) {
    // A question asking for a unicast answer may be answered to its asker alone.
    if (question.unicastResponse) {
        return;
    }
    const bool anyType = question.type == rrtype::ANY;
    const std::string nameKey = question.name.key();
    auto it = m_entries.lower_bound(
        Key{nameKey, anyType ? 0 : question.type, interfaceIndex, std::string()});
    for (; it != m_entries.end() && std::get<0>(it->first) == nameKey &&
           (anyType || std::get<1>(it->first) == question.type);
         ++it) {
        auto& [key, entry] = *it;
        if (std::get<2>(key) != interfaceIndex || entry.received >= now ||
            isKnownAnswer(entry.record, std::get<3>(key), knownAnswers)) {
            continue;
        }
        if (++entry.unansweredQueries >= kUnansweredQueriesBeforeFlush &&
            entry.expires > now + kAnswerWait) {
            setExpiry(key, entry, now + kAnswerWait);
        }
    }
}

void MdnsCache::expire(Clock::time_point now) {
    while (!m_byExpiry.empty() && m_byExpiry.begin()->first <= now) {
        erase(m_entries.find(m_byExpiry.begin()->second));
    }
}

std::vector<const MdnsCache::Entry*> MdnsCache::find(const DnsName& name, std::uint16_t type,
                                                     int interfaceIndex) const {
    std::vector<const Entry*> out;
    const std::string nameKey = name.key();
    auto it = m_entries.lower_bound(
        Key{nameKey, type, interfaceIndex < 0 ? INT32_MIN : interfaceIndex, std::string()});
    for (; it != m_entries.end() && std::get<0>(it->first) == nameKey &&
           std::get<1>(it->first) == type;
         ++it) {
        if (interfaceIndex >= 0 && std::get<2>(it->first) != interfaceIndex) {
            break;
        }
        out.push_back(&it->second);
    }
    return out;
}

std::vector<std::pair<DnsName, std::uint16_t>> MdnsCache::refreshDue(Clock::time_point now) {
    std::vector<std::pair<DnsName, std::uint16_t>> out;
    for (auto& [key, entry] : m_entries) {
        if (entry.refreshes >= 2 || entry.originalTtl == 0) {
            continue;
        }
        const auto lifetime = std::chrono::seconds(entry.originalTtl);
        const auto threshold = entry.received + lifetime * (entry.refreshes == 0 ? 8 : 9) / 10;
        if (now >= threshold && entry.expires > now + kGrace) {
            ++entry.refreshes;
            out.emplace_back(entry.record.name, entry.record.type);
        }
    }
    return out;
}

} // namespace quarry::mdns
