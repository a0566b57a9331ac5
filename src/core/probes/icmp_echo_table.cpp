#include "core/probes/icmp_echo_table.h"

#include <utility>

namespace quarry {

namespace {

std::uint16_t readU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint64_t readU64(const std::uint8_t* p) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | p[i];
    return value;
}

void writeBigEndian(std::uint8_t* p, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        p[i] = static_cast<std::uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

} // namespace

IcmpEchoTable::IcmpEchoTable(std::uint16_t ident, std::uint16_t firstSequence)
    : m_ident(ident), m_nextSequence(firstSequence) {}

IcmpEchoTable::Owner IcmpEchoTable::addOwner(Listener listener) {
    auto shared = listener ? std::make_shared<const Listener>(std::move(listener)) : nullptr;
    std::lock_guard guard(m_lock);
    const Owner owner = m_nextOwner++;
    m_owners.emplace(owner, OwnerState{std::move(shared), 0});
    return owner;
}

int IcmpEchoTable::removeOwner(Owner owner) {
    std::shared_ptr<const Listener> listener; // released outside the lock
    std::unique_lock guard(m_lock);
    // Without requests in flight no new call can start; wait out the ones already running.
    std::erase_if(m_inFlight, [owner](const auto& entry) { return entry.second.owner == owner; });
    const auto it = m_owners.find(owner);
    if (it == m_owners.end())
        return 0;
    m_callReturned.wait(guard, [&] { return it->second.runningCalls == 0; });
    const int replies = it->second.replies;
    listener = std::move(it->second.listener);
    m_owners.erase(it);
    return replies;
}

IcmpEchoTable::Prepared IcmpEchoTable::prepare(std::uint32_t address, Owner owner,
                                               std::uint64_t nowNs) {
    Prepared prepared{};
    {
        std::lock_guard guard(m_lock);
        prepared.sequence = m_nextSequence++;
    }
    Request& b = prepared.bytes;
    b[0] = 8; // echo request
    writeBigEndian(&b[4], m_ident, 2);
    writeBigEndian(&b[6], prepared.sequence, 2);
    writeBigEndian(&b[8], nowNs, 8);
    writeBigEndian(&b[16], address, 4);
    writeBigEndian(&b[2], checksum(b), 2);
    std::lock_guard guard(m_lock);
    m_inFlight.insert_or_assign(prepared.sequence, Pending{address, nowNs, owner});
    return prepared;
}

void IcmpEchoTable::forget(std::uint16_t sequence) {
    std::lock_guard guard(m_lock);
    m_inFlight.erase(sequence);
}

bool IcmpEchoTable::deliver(std::span<const std::uint8_t> datagram, std::uint32_t source,
                            std::optional<int> ttl, std::uint64_t nowNs) {
    const std::size_t n = datagram.size();
    std::size_t start = 0;
    int replyTtl = ttl.value_or(64);
    // Sockets that hand over the IP header (not Linux datagram sockets, which give the TTL as
    // ancillary data instead) carry the TTL in it.
    if (n >= 20 && (datagram[0] >> 4) == 4) {
        start = static_cast<std::size_t>(datagram[0] & 0x0F) * 4;
        replyTtl = datagram[8];
    }
    if (n < start + 16)
        return false;
    const std::uint8_t* message = datagram.data() + start;
    if (message[0] != 0 || readU16(message + 4) != m_ident)
        return false;
    const std::uint16_t sequence = readU16(message + 6);
    const std::uint64_t echoedStamp = readU64(message + 8);

    std::shared_ptr<const Listener> listener;
    Owner owner = 0;
    std::uint64_t sentAt = 0;
    {
        std::lock_guard guard(m_lock);
        const auto it = m_inFlight.find(sequence);
        if (it == m_inFlight.end() || it->second.address != source)
            return false;
        sentAt = it->second.sentAt;
        owner = it->second.owner;
        m_inFlight.erase(it);
        const auto state = m_owners.find(owner);
        if (state != m_owners.end()) {
            ++state->second.replies;
            listener = state->second.listener;
            if (listener)
                ++state->second.runningCalls;
        }
    }
    if (!listener)
        return true;
    const std::uint64_t sendTime =
        (echoedStamp >= 1 && echoedStamp <= nowNs) ? echoedStamp : sentAt;
    const double rttMs =
        sendTime <= nowNs ? static_cast<double>(nowNs - sendTime) / 1'000'000.0 : 0.0;
    // The owner stays registered while its call runs: removeOwner waits for this end.
    struct CallEnd {
        IcmpEchoTable& table;
        Owner owner;
        ~CallEnd() {
            {
                std::lock_guard guard(table.m_lock);
                --table.m_owners.at(owner).runningCalls;
            }
            table.m_callReturned.notify_all();
        }
    } callEnd{*this, owner};
    (*listener)(EchoReply{source, rttMs, replyTtl});
    return true;
}

std::size_t IcmpEchoTable::inFlightCount() const {
    std::lock_guard guard(m_lock);
    return m_inFlight.size();
}

std::uint16_t IcmpEchoTable::checksum(std::span<const std::uint8_t> bytes) {
    std::uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2)
        sum += static_cast<std::uint32_t>((bytes[i] << 8) | bytes[i + 1]);
    if (i < bytes.size())
        sum += static_cast<std::uint32_t>(bytes[i] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

} // namespace quarry
