#pragma once

#include "core/result.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace quarry {

// Wake-on-LAN: the magic packet for a MAC address, sent as one UDP datagram to the limited
// broadcast address. A sent packet is not a woken host: nothing confirms it.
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

    // Sends the packet for `mac` to `broadcast` (an IPv4 dotted quad) and `port`, within 1.5 s.
    // Nothing is sent for a MAC that does not parse.
    struct Sent {};
    static Result<Sent, WoLError>
    wake(std::string_view mac, std::string_view broadcast = kBroadcast, std::uint16_t port = kPort);

    struct Counts {
        int sent = 0;
        int failed = 0;
        bool operator==(const Counts&) const = default;
    };
    // One packet per distinct text (texts differing only in case or separators are distinct)
    // to the limited broadcast address, port 9.
    static Counts wakeAll(const std::vector<std::string>& macs);
};

} // namespace quarry
