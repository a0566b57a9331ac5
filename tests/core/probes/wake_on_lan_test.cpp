#include "core/probes/wake_on_lan.h"

#include "core/async/stop_bridge.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace quarry {
namespace {

std::vector<std::uint8_t> expectedPacket(std::array<std::uint8_t, 6> mac) {
    std::vector<std::uint8_t> packet(6, 0xFF);
    for (int i = 0; i < 16; ++i)
        packet.insert(packet.end(), mac.begin(), mac.end());
    return packet;
}

std::vector<std::uint8_t> bytesOf(const WakeOnLAN::Packet& packet) {
    return {packet.begin(), packet.end()};
}

TEST(WakeOnLAN, MagicPacketRepeatsTheAddressSixteenTimes) {
    const auto expected = expectedPacket({0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF});
    for (const char* text : {"aa:bb:cc:dd:ee:ff", "aa-bb-cc-dd-ee-ff", "AABBCCDDEEFF"}) {
        const auto packet = WakeOnLAN::magicPacket(text);
        ASSERT_TRUE(packet) << text;
        EXPECT_EQ(bytesOf(*packet), expected) << text;
    }
}

TEST(WakeOnLAN, RefusesWhatCannotBeAHost) {
    for (const char* text :
         {"01:00:5e:00:00:fb", "ff:ff:ff:ff:ff:ff", "not a mac", "", "00:00:00:00:00:00"}) {
        EXPECT_FALSE(WakeOnLAN::magicPacket(text)) << text;
        const auto sent = async::runSync(WakeOnLAN::wake(text));
        ASSERT_FALSE(sent) << text;
        EXPECT_EQ(sent.error().kind, WakeOnLAN::WoLError::Kind::invalidMAC) << text;
    }
    const auto portZero = async::runSync(WakeOnLAN::wake("02:00:00:00:00:01", "127.0.0.1", 0));
    ASSERT_FALSE(portZero);
    EXPECT_EQ(portZero.error().kind, WakeOnLAN::WoLError::Kind::invalidMAC);
}

TEST(WakeOnLAN, CountsDistinctTexts) {
    EXPECT_EQ(async::runSync(WakeOnLAN::wakeAll({})), (WakeOnLAN::Counts{0, 0}));
    EXPECT_EQ(async::runSync(WakeOnLAN::wakeAll({"nonsense", "nonsense"})),
              (WakeOnLAN::Counts{0, 1}));
}

// A UDP socket on a free loopback port, which stands in for the broadcast address here; the lab
// checks the broadcast.
class Receiver {
public:
    Receiver() : m_fd(socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        socklen_t length = sizeof local;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length);
        m_port = ntohs(local.sin_port);
    }
    ~Receiver() { close(m_fd); }
    std::uint16_t port() const { return m_port; }
    // The datagrams already received.
    std::vector<std::vector<std::uint8_t>> received() const {
        std::vector<std::vector<std::uint8_t>> out;
        std::array<std::uint8_t, 512> buffer{};
        for (ssize_t n; (n = recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT)) >= 0;)
            out.emplace_back(buffer.begin(), buffer.begin() + n);
        return out;
    }

private:
    int m_fd;
    std::uint16_t m_port = 0;
};

TEST(WakeOnLAN, SendsOneDatagramOfTheMagicPacket) {
    Receiver receiver;
    ASSERT_TRUE(async::runSync(WakeOnLAN::wake("02:11:22:33:44:55", "127.0.0.1", receiver.port())));
    EXPECT_EQ(receiver.received(), (std::vector<std::vector<std::uint8_t>>{
                                       expectedPacket({0x02, 0x11, 0x22, 0x33, 0x44, 0x55})}));
}

TEST(WakeOnLAN, WakeAllLeavesItsThreadFreeWhileItSends) {
    // The window's engine thread runs other work meanwhile: the sends must not hold it.
    Receiver receiver;
    asio::io_context io;
    std::optional<WakeOnLAN::Counts> counts;
    bool othersRanBeforeTheEnd = false;
    asio::co_spawn(
        io,
        WakeOnLAN::wakeAll({"02:00:00:00:00:01", "02:00:00:00:00:02", "02:00:00:00:00:01", "bogus"},
                           "127.0.0.1", receiver.port()),
        [&](std::exception_ptr, WakeOnLAN::Counts c) { counts = c; });
    asio::post(io, [&] { othersRanBeforeTheEnd = !counts; });
    io.run();
    EXPECT_TRUE(othersRanBeforeTheEnd);
    EXPECT_EQ(counts, (WakeOnLAN::Counts{2, 1}));
    const auto datagrams = receiver.received();
    EXPECT_EQ(std::set(datagrams.begin(), datagrams.end()),
              (std::set<std::vector<std::uint8_t>>{expectedPacket({2, 0, 0, 0, 0, 1}),
                                                   expectedPacket({2, 0, 0, 0, 0, 2})}));
}

} // namespace
} // namespace quarry
