#include "core/probes/wake_on_lan.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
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
        const auto sent = WakeOnLAN::wake(text);
        ASSERT_FALSE(sent) << text;
        EXPECT_EQ(sent.error().kind, WakeOnLAN::WoLError::Kind::invalidMAC) << text;
    }
    const auto portZero = WakeOnLAN::wake("02:00:00:00:00:01", "127.0.0.1", 0);
    ASSERT_FALSE(portZero);
    EXPECT_EQ(portZero.error().kind, WakeOnLAN::WoLError::Kind::invalidMAC);
}

TEST(WakeOnLAN, CountsDistinctTexts) {
    EXPECT_EQ(WakeOnLAN::wakeAll({}), (WakeOnLAN::Counts{0, 0}));
    EXPECT_EQ(WakeOnLAN::wakeAll({"nonsense", "nonsense"}), (WakeOnLAN::Counts{0, 1}));
}

TEST(WakeOnLAN, SendsOneDatagramOfTheMagicPacket) {
    // Loopback stands in for the broadcast address here; the lab checks the broadcast.
    const int receiver = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(receiver, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(receiver, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    socklen_t length = sizeof local;
    getsockname(receiver, reinterpret_cast<sockaddr*>(&local), &length);

    ASSERT_TRUE(WakeOnLAN::wake("02:11:22:33:44:55", "127.0.0.1", ntohs(local.sin_port)));
    std::array<std::uint8_t, 512> buffer{};
    const ssize_t n = recv(receiver, buffer.data(), buffer.size(), MSG_DONTWAIT);
    close(receiver);
    ASSERT_EQ(n, 102);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + n),
              expectedPacket({0x02, 0x11, 0x22, 0x33, 0x44, 0x55}));
}

} // namespace
} // namespace quarry
