#pragma once

#include "core/probes/echo_reply.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>

namespace quarry {

// The pinger's bookkeeping, apart from its socket: the requests in flight, keyed by their 16-bit
// sequence number, and the owners (one per sweep or single ping) whose listeners get the replies.
// Every owner shares one sequence space, so concurrent sweeps and pings keep their replies apart
// by sequence number and the destination recorded with it. A reply is matched only when its
// identifier is the socket's, its sequence number is in flight and it comes from the address the
// request went to; the entry is then removed, so a duplicate or a reply after the owner left finds
// nothing. A sequence number that comes round again (more than 65,536 requests in flight) replaces
// the older request. Thread-safe; listeners are called without the lock held, and removing an
// owner waits for a call of its listener that is running, so the listener may use state that
// ends with the owner.
class IcmpEchoTable {
public:
    using Owner = std::uint64_t;
    using Listener = std::function<void(const EchoReply&)>;
    static constexpr std::size_t kRequestSize = 24;
    using Request = std::array<std::uint8_t, kRequestSize>;

    IcmpEchoTable(std::uint16_t ident, std::uint16_t firstSequence);

    std::uint16_t ident() const { return m_ident; }

    // Registers an owner; `listener` (may be empty) gets its replies on the receiving thread.
    Owner addOwner(Listener listener);
    // Unregisters an owner and drops its requests in flight; returns its matched replies. Returns
    // only once no call of the owner's listener is running, and none starts afterwards, so it
    // must not be called from within that listener.
    int removeOwner(Owner owner);

    struct Prepared {
        std::uint16_t sequence;
        Request bytes;
    };
    // Takes the next sequence number, builds the echo request stamped `nowNs` (monotonic) and
    // records it as in flight for `owner`.
    Prepared prepare(std::uint32_t address, Owner owner, std::uint64_t nowNs);
    // Drops a request whose send failed.
    void forget(std::uint16_t sequence);

    // Matches one datagram read from the socket (`source` in host order; `ttl` from the socket's
    // ancillary data, when given) and hands the reply to its owner's listener. Returns whether
    // the datagram was a reply to a request in flight.
    bool deliver(std::span<const std::uint8_t> datagram, std::uint32_t source,
                 std::optional<int> ttl, std::uint64_t nowNs);

    std::size_t inFlightCount() const;

    // Internet checksum (RFC 1071).
    static std::uint16_t checksum(std::span<const std::uint8_t> bytes);

private:
    struct Pending {
        std::uint32_t address;
        std::uint64_t sentAt;
        Owner owner;
    };
    struct OwnerState {
        std::shared_ptr<const Listener> listener;
        int replies = 0;
        int runningCalls = 0; // calls of the listener not yet returned
    };

    const std::uint16_t m_ident;
    mutable std::mutex m_lock;
    std::condition_variable m_callReturned;
    std::uint16_t m_nextSequence;
    Owner m_nextOwner = 1;
    std::unordered_map<std::uint16_t, Pending> m_inFlight;
    std::unordered_map<Owner, OwnerState> m_owners;
};

} // namespace quarry
