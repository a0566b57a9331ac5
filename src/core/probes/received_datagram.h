#pragma once

#include "core/result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <system_error>

namespace quarry {

// One datagram read with recvmsg from an IPv4 socket, and what the kernel said of it: who sent
// it and, in control messages, the TTL it arrived with (IP_RECVTTL) and the interface it came in
// on (IP_PKTINFO), each only when the socket asked for it.
struct ReceivedDatagram {
    struct Sender {
        std::uint32_t address = 0; // host byte order
        std::uint16_t port = 0;    // host byte order; the ICMP identifier on a ping socket
    };

    std::size_t size = 0;         // bytes placed in the buffer
    bool truncated = false;       // the datagram or its control messages did not fit
    std::optional<Sender> sender; // none when the kernel gave no IPv4 address
    std::optional<int> ttl;
    std::optional<int> interfaceIndex;

    // Reads the next waiting datagram into `buffer` without blocking. The error is the
    // system's: resource_unavailable_try_again when none waits, interrupted by a signal, ...
    static Result<ReceivedDatagram, std::error_code> receive(int fd,
                                                             std::span<std::uint8_t> buffer);
};

} // namespace quarry
