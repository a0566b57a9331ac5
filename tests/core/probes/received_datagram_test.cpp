#include "core/probes/received_datagram.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <vector>

// Loopback only: a socket sends to another bound on 127.0.0.1.
namespace quarry {
namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

// A UDP socket bound to an ephemeral port of 127.0.0.1, closed with the fixture.
class Socket {
public:
    Socket() : m_fd(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(kLoopback);
        ::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
        socklen_t length = sizeof local;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length);
        m_port = ntohs(local.sin_port);
    }
    ~Socket() { ::close(m_fd); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return m_fd; }
    std::uint16_t port() const { return m_port; }

    void enable(int option) const {
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_IP, option, &on, sizeof on);
    }

    void sendTo(const Socket& peer, std::size_t bytes) const {
        const std::vector<std::uint8_t> payload(bytes, 0x5A);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(kLoopback);
        to.sin_port = htons(peer.port());
        ASSERT_EQ(::sendto(m_fd, payload.data(), payload.size(), 0,
                           reinterpret_cast<const sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(bytes));
        pollfd readable{peer.fd(), POLLIN, 0};
        ASSERT_EQ(::poll(&readable, 1, 2000), 1) << "the datagram never arrived";
    }

private:
    int m_fd;
    std::uint16_t m_port = 0;
};

TEST(ReceivedDatagram, ReadsTheSenderAndWhatTheSocketAskedFor) {
    const int loopbackIndex = static_cast<int>(::if_nametoindex("lo"));
    struct Case {
        const char* name;
        std::vector<int> options;
        std::optional<int> ttl;
        std::optional<int> interfaceIndex;
    };
    const Case cases[] = {
        {"no options", {}, std::nullopt, std::nullopt},
        {"TTL", {IP_RECVTTL}, 64, std::nullopt},
        {"interface", {IP_PKTINFO}, std::nullopt, loopbackIndex},
        {"both", {IP_RECVTTL, IP_PKTINFO}, 64, loopbackIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Socket receiver;
        Socket sender;
        for (int option : c.options) {
            receiver.enable(option);
        }
        sender.sendTo(receiver, 12);
        std::array<std::uint8_t, 64> buffer{};
        const auto datagram = ReceivedDatagram::receive(receiver.fd(), buffer);
        ASSERT_TRUE(datagram) << datagram.error().message();
        EXPECT_EQ(datagram->size, 12u);
        EXPECT_EQ(buffer[11], 0x5A);
        EXPECT_FALSE(datagram->truncated);
        ASSERT_TRUE(datagram->sender);
        EXPECT_EQ(datagram->sender->address, kLoopback);
        EXPECT_EQ(datagram->sender->port, sender.port());
        EXPECT_EQ(datagram->ttl, c.ttl);
        EXPECT_EQ(datagram->interfaceIndex, c.interfaceIndex);
    }
}

TEST(ReceivedDatagram, ALongerDatagramIsCutToTheBufferAndSaysSo) {
    Socket receiver;
    Socket sender;
    sender.sendTo(receiver, 100);
    std::array<std::uint8_t, 40> buffer{};
    const auto datagram = ReceivedDatagram::receive(receiver.fd(), buffer);
    ASSERT_TRUE(datagram) << datagram.error().message();
    EXPECT_EQ(datagram->size, buffer.size());
    EXPECT_TRUE(datagram->truncated);
}

TEST(ReceivedDatagram, NothingWaitingIsAnErrorAtOnce) {
    Socket receiver;
    std::array<std::uint8_t, 16> buffer{};
    const auto datagram = ReceivedDatagram::receive(receiver.fd(), buffer);
    ASSERT_FALSE(datagram);
    EXPECT_EQ(datagram.error(), std::errc::resource_unavailable_try_again);
}

} // namespace
} // namespace quarry
