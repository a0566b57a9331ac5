#include "core/probes/received_datagram.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace quarry {

namespace {

// Room for both control messages read here, and for one more the socket might add.
constexpr std::size_t kControlBytes = CMSG_SPACE(sizeof(in_pktinfo)) + CMSG_SPACE(sizeof(int)) + 64;

// The message's payload when it is at least `size` bytes long.
const unsigned char* payload(const cmsghdr& message, std::size_t size) {
    return message.cmsg_len >= CMSG_LEN(size) ? CMSG_DATA(&message) : nullptr;
}

void readControl(msghdr& message, ReceivedDatagram& datagram) {
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level != IPPROTO_IP) {
            continue;
        }
        if (c->cmsg_type == IP_TTL) {
            if (const auto* data = payload(*c, sizeof(int))) {
                int ttl = 0;
                std::memcpy(&ttl, data, sizeof ttl);
                datagram.ttl = ttl;
            }
        } else if (c->cmsg_type == IP_PKTINFO) {
            if (const auto* data = payload(*c, sizeof(in_pktinfo))) {
                in_pktinfo info{};
                std::memcpy(&info, data, sizeof info);
                datagram.interfaceIndex = info.ipi_ifindex;
            }
        }
    }
}

} // namespace

Result<ReceivedDatagram, std::error_code>
ReceivedDatagram::receive(int fd, std::span<std::uint8_t> buffer) {
    sockaddr_in from{};
    alignas(cmsghdr) std::array<char, kControlBytes> control{};
    iovec iov{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &iov;
    message.msg_iovlen = 1;
    message.msg_control = control.data();
    message.msg_controllen = control.size();
    const ssize_t n = ::recvmsg(fd, &message, MSG_DONTWAIT);
    if (n < 0) {
        return unexpected(std::error_code(errno, std::system_category()));
    }
    ReceivedDatagram datagram;
    datagram.size = static_cast<std::size_t>(n);
    datagram.truncated = (message.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0;
    if (message.msg_namelen >= sizeof from && from.sin_family == AF_INET) {
        datagram.sender = Sender{ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
    }
    readControl(message, datagram);
    return datagram;
}

} // namespace quarry
