#pragma once

#include "core/async/awaitables.h"
#include "core/result.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quarry {

// Wake-on-LAN: the magic packet for a MAC address, sent as one UDP datagram to the limited
// broadcast address. A sent packet is not a woken host: nothing confirms it. Sends are
// asynchronous and never block their caller's thread.
struct WakeOnLAN {
    using Packet = std::array<std::uint8_t, 102>;

    // The failure of one send; callers only count failures.
    struct WoLError {
        enum class Kind {
            sendFailed, // carries the system's error
            invalidMAC, // also an unusable port
            timedOut,
            cancelled,
        };
        Kind kind;
        std::error_code error;
    };

    static constexpr std::string_view kBroadcast = "255.255.255.255";
    static constexpr std::uint16_t kPort = 9;

    // Six 0xFF bytes, then the address's six bytes sixteen times; nothing for text that is not
    // a MAC address or is a multicast or broadcast one.
    static std::optional<Packet> magicPacket(std::string_view mac);

    // Sends the packet for `mac` to `broadcast` (an IPv4 dotted quad) and `port`, within 1.5 s,
    // on the awaiting coroutine's executor. Nothing is sent for a MAC that does not parse. A
    // cancelled caller does not stop the send: it still ends within the time-out.
    struct Sent {};
    static asio::awaitable<Result<Sent, WoLError>>
    wake(std::string mac, std::string broadcast = std::string(kBroadcast),
         std::uint16_t port = kPort);

    struct Counts {
        int sent = 0;
        int failed = 0;
        bool operator==(const Counts&) const = default;
    };
    // One packet per distinct text (texts differing only in case or separators are distinct),
    // all sent at once, by default to the limited broadcast address, port 9. Needs a
    // single-threaded executor or a strand; like wake, it is not stopped by cancellation.
    static asio::awaitable<Counts> wakeAll(std::vector<std::string> macs,
                                           std::string broadcast = std::string(kBroadcast),
                                           std::uint16_t port = kPort);

private:
    static asio::awaitable<void> wakeAndCount(std::string mac, std::string broadcast,
                                              std::uint16_t port, std::shared_ptr<Counts> counts);
};

} // namespace quarry
