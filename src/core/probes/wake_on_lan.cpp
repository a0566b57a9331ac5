#include "core/probes/wake_on_lan.h"

#include "core/model/mac_address.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace quarry {

namespace {

constexpr timeval kSendTimeout{1, 500'000};

WakeOnLAN::WoLError sendFailed(int error) {
    return {WakeOnLAN::WoLError::Kind::sendFailed, std::error_code(error, std::generic_category())};
}

} // namespace

std::optional<WakeOnLAN::Packet> WakeOnLAN::magicPacket(std::string_view mac) {
    const auto address = MACAddress::parse(mac);
    if (!address || address->kind() == MACAddress::Kind::multicast ||
        address->kind() == MACAddress::Kind::broadcast)
        return std::nullopt;
    Packet packet{};
    for (int i = 0; i < 6; ++i)
        packet[i] = 0xFF;
    for (int copy = 0; copy < 16; ++copy) {
        for (int i = 0; i < 6; ++i)
            packet[6 + copy * 6 + i] = address->bytes()[i];
    }
    return packet;
}

Result<WakeOnLAN::Sent, WakeOnLAN::WoLError>
WakeOnLAN::wake(std::string_view mac, std::string_view broadcast, std::uint16_t port) {
    const auto packet = magicPacket(mac);
    if (!packet || port == 0)
        return unexpected(WoLError{WoLError::Kind::invalidMAC, {}});
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    if (inet_pton(AF_INET, std::string(broadcast).c_str(), &destination.sin_addr) != 1)
        return unexpected(sendFailed(EINVAL));

    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return unexpected(sendFailed(errno));
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &kSendTimeout, sizeof kSendTimeout);
    const ssize_t n = sendto(fd, packet->data(), packet->size(), 0,
                             reinterpret_cast<const sockaddr*>(&destination), sizeof destination);
    const int error = errno;
    close(fd);
    if (n == static_cast<ssize_t>(packet->size()))
        return Sent{};
    if (n < 0 && (error == EAGAIN || error == EWOULDBLOCK))
        return unexpected(WoLError{WoLError::Kind::timedOut, {}});
    return unexpected(sendFailed(n < 0 ? error : EMSGSIZE));
}

WakeOnLAN::Counts WakeOnLAN::wakeAll(const std::vector<std::string>& macs) {
    Counts counts;
    for (const std::string& mac : std::set<std::string>(macs.begin(), macs.end())) {
        if (wake(mac))
            ++counts.sent;
        else
            ++counts.failed;
    }
    return counts;
}

} // namespace quarry
