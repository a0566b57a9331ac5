#pragma once

#include "core/async/awaitables.h"
#include "core/probes/icmp_echo_table.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarry {

// The process-wide sender of ICMP echo requests, through one unprivileged ICMP datagram socket
// (allowed for the groups in net.ipv4.ping_group_range). Linux gives such a socket an echo
// identifier of its own (its local "port"): the pinger binds it to its preferred identifier
// when that is free and otherwise takes the one the kernel chose. The kernel hands the socket
// only replies carrying that identifier, without their IP header; the TTL comes from IP_RECVTTL.
//
// One thread, "quarrymap.icmp", reads every reply and calls the listener of the sweep or ping
// that sent the matching request; it also runs the single pings of the callback form.
class ICMPPinger {
public:
    using Reply = EchoReply;
    using Clock = std::chrono::steady_clock;

    struct SweepReport {
        int sent = 0;     // requests the socket accepted
        int rejected = 0; // sends the kernel or a firewall refused (no route, filtered, ...)
        int failed = 0;   // other send errors, and a send buffer that stopped draining
        int replies = 0;  // matched replies while the sweep was registered

        bool operator==(const SweepReport&) const = default;
    };

    // Why the socket could not be opened.
    struct PingerError {
        int code = 0; // errno of socket()
        std::string description() const;
    };

    using ReplyCallback = std::function<void(const Reply&)>;
    using ProgressCallback = std::function<void(int handled)>;

    // Made on first use and kept (never destroyed) for the life of the process; null when the
    // socket cannot be opened, for the rest of the process.
    static ICMPPinger* shared();
    // Why shared() is null.
    static std::optional<PingerError> sharedError();

    // Pings `addresses` in order at a steady pace (`paceMicroseconds`, at least 1 µs, else
    // paceFor(count)), then waits `replyTimeout` for late replies, and reports the counts. A full
    // send buffer holds the sweep back until there is room, so every address is sent to (or
    // refused by the kernel); the sweep then takes as long as the network needs. `onReply` runs on
    // the pinger's thread for every matched reply; `onProgress` runs on the awaiting coroutine with
    // the number of addresses handled, every 16 and once at the end. Cancelling the awaiting
    // coroutine stops the sends at once and skips the final progress and the wait.
    asio::awaitable<SweepReport> sweep(std::vector<std::uint32_t> addresses,
                                       Clock::duration replyTimeout,
                                       std::optional<std::uint32_t> paceMicroseconds,
                                       ReplyCallback onReply, ProgressCallback onProgress = {});

    // Pings one address: the reply, or nothing when the send fails or nothing comes within
    // `timeout`. The awaitable form also ends with nothing when the awaiting coroutine is
    // cancelled; the callback form calls `done` exactly once, on the pinger's thread.
    asio::awaitable<std::optional<Reply>> ping(std::uint32_t address, Clock::duration timeout);
    void ping(std::uint32_t address, Clock::duration timeout,
              std::function<void(std::optional<Reply>)> done);

    // The default pace of a sweep of `count` addresses: 1,500 µs up to 1,024 addresses, else
    // about 1.5 s of sending in all, never faster than one request per 300 µs.
    static std::uint32_t paceFor(std::size_t count);

    std::uint16_t ident() const { return m_table.ident(); }

    ICMPPinger(const ICMPPinger&) = delete;
    ICMPPinger& operator=(const ICMPPinger&) = delete;

private:
    enum class SendOutcome {
        sent,
        rejected,
        failed,
        cancelled, // the caller stopped while the send buffer was full; nothing was sent
    };

    using Opened = std::pair<ICMPPinger*, std::optional<PingerError>>;
    static const Opened& opened();
    ICMPPinger(int fd, std::uint16_t ident);
    // A full send buffer is waited on for room, for at most `patience`.
    asio::awaitable<SendOutcome> send(std::uint32_t address, IcmpEchoTable::Owner owner,
                                      Clock::duration patience);
    asio::awaitable<void> sendAll(const std::vector<std::uint32_t>& addresses,
                                  Clock::duration replyTimeout, std::uint32_t paceMicroseconds,
                                  IcmpEchoTable::Owner owner, const ProgressCallback& onProgress,
                                  SweepReport& report);
    asio::awaitable<void> pingTask(std::uint32_t address, Clock::duration timeout,
                                   std::function<void(std::optional<Reply>)> done);
    void armReceive();
    void drain();

    int m_fd;
    IcmpEchoTable m_table;
    asio::io_context m_io{1};
    asio::posix::stream_descriptor m_readable;
};

} // namespace quarry
