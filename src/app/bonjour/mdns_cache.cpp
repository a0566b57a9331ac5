#include "app/bonjour/mdns_cache.h"

#include <variant>

namespace quarry::mdns {

namespace {

constexpr auto kGrace = std::chrono::seconds(1);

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

} // namespace

void MdnsCache::setExpiry(const Key& key, Entry& entry, Clock::time_point expires) {
    m_byExpiry.erase({entry.expires, key});
    entry.expires = expires;
    m_byExpiry.insert({expires, key});
}

void MdnsCache::erase(std::map<Key, Entry>::iterator it) {
    m_byExpiry.erase({it->second.expires, it->first});
    m_entries.erase(it);
    ++m_version;
}

void MdnsCache::add(int interfaceIndex, const DnsRecord& record, Clock::time_point now) {
    if (!isCachedType(record.type) || record.rrclass != kClassIN ||
        std::holds_alternative<std::monostate>(record.data)) {
        return;
    }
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
    if (record.ttl == 0) {
        if (it != m_entries.end() && it->second.expires > now + kGrace) {
            setExpiry(key, it->second, now + kGrace);
        }
        return;
    }
    const auto expires = now + std::chrono::seconds(record.ttl);
    if (it != m_entries.end()) {
        it->second.received = now;
        it->second.originalTtl = record.ttl;
        it->second.refreshes = 0;
        setExpiry(key, it->second, expires);
        return;
    }
    if (m_entries.size() >= m_capacity && !m_byExpiry.empty()) {
        erase(m_entries.find(m_byExpiry.begin()->second));
    }
    Entry entry{interfaceIndex, record, now, expires, record.ttl, 0};
    m_byExpiry.insert({expires, key});
    m_entries.emplace(std::move(key), std::move(entry));
    ++m_version;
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
