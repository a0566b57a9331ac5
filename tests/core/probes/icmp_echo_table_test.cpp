#include "core/probes/icmp_echo_table.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace quarry {
namespace {

constexpr std::uint16_t kIdent = 0x1234;
constexpr std::uint32_t kPeer = 0x0A4D010B; // 10.77.1.11
constexpr std::uint64_t kSentAt = 5'000'000'000;

// True while the thread `tid` of this process sleeps in a futex: on a lock or a condition.
bool sleepsInFutex(pid_t tid) {
    long call = -1;
    std::ifstream("/proc/self/task/" + std::to_string(tid) + "/syscall") >> call;
    return call == SYS_futex;
}

// An echo reply as a Linux datagram socket hands it over: no IP header.
std::vector<std::uint8_t> replyTo(const IcmpEchoTable::Request& request) {
    std::vector<std::uint8_t> reply(request.begin(), request.end());
    reply[0] = 0;
    return reply;
}

// The same reply behind a 20-byte IPv4 header carrying `ttl`.
std::vector<std::uint8_t> withIpHeader(std::vector<std::uint8_t> message, std::uint8_t ttl) {
    std::vector<std::uint8_t> datagram(20 + message.size(), 0);
    datagram[0] = 0x45;
    datagram[8] = ttl;
    std::copy(message.begin(), message.end(), datagram.begin() + 20);
    return datagram;
}

class IcmpEchoTableTest : public ::testing::Test {
protected:
    IcmpEchoTable table{kIdent, 100};
    std::vector<EchoReply> received;
    IcmpEchoTable::Owner owner =
        table.addOwner([this](const EchoReply& reply) { received.push_back(reply); });
};

TEST(IcmpEchoTable, ChecksumFollowsRfc1071) {
    // The worked example of RFC 1071, section 3.
    const std::vector<std::uint8_t> words{0x00, 0x01, 0xf2, 0x03, 0xf4, 0xf5, 0xf6, 0xf7};
    EXPECT_EQ(IcmpEchoTable::checksum(words), static_cast<std::uint16_t>(~0xddf2));
    // A trailing odd byte is the high byte of a word.
    EXPECT_EQ(IcmpEchoTable::checksum(std::vector<std::uint8_t>{0x12}), 0xEDFF);
}

TEST_F(IcmpEchoTableTest, RequestLayout) {
    const auto prepared = table.prepare(kPeer, owner, 0x0102030405060708);
    const std::vector<std::uint8_t> expected{8,    0,    0,    0,    0x12, 0x34, 0,    100,
                                             0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                             0x0A, 0x4D, 0x01, 0x0B, 0,    0,    0,    0};
    auto bytes = prepared.bytes;
    EXPECT_EQ(IcmpEchoTable::checksum(bytes), 0) << "a valid checksum sums to zero";
    bytes[2] = bytes[3] = 0;
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected);
    EXPECT_EQ(table.inFlightCount(), 1u);
}

TEST_F(IcmpEchoTableTest, SequenceWrapsAfter65535) {
    IcmpEchoTable wrapping(kIdent, 65535);
    const auto o = wrapping.addOwner({});
    EXPECT_EQ(wrapping.prepare(kPeer, o, kSentAt).sequence, 65535);
    EXPECT_EQ(wrapping.prepare(kPeer, o, kSentAt).sequence, 0);
}

TEST_F(IcmpEchoTableTest, MatchesAReplyOnceWithTheTtlOfTheSocket) {
    const auto request = table.prepare(kPeer, owner, kSentAt);
    const auto reply = replyTo(request.bytes);
    EXPECT_TRUE(table.deliver(reply, kPeer, 128, kSentAt + 2'500'000));
    EXPECT_FALSE(table.deliver(reply, kPeer, 128, kSentAt + 3'000'000)) << "duplicate";
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], (EchoReply{kPeer, 2.5, 128}));
    EXPECT_EQ(table.removeOwner(owner), 1);
}

TEST_F(IcmpEchoTableTest, TtlComesFromAnIpHeaderWhenThereIsOne) {
    const auto request = table.prepare(kPeer, owner, kSentAt);
    EXPECT_TRUE(table.deliver(withIpHeader(replyTo(request.bytes), 255), kPeer, 64, kSentAt));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].ttl, 255);
}

TEST_F(IcmpEchoTableTest, TtlIs64WithoutHeaderOrAncillaryData) {
    const auto request = table.prepare(kPeer, owner, kSentAt);
    EXPECT_TRUE(table.deliver(replyTo(request.bytes), kPeer, std::nullopt, kSentAt));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].ttl, 64);
}

TEST_F(IcmpEchoTableTest, RoundTripFallsBackToTheRecordedSendTime) {
    struct Case {
        const char* name;
        std::uint64_t echoedStamp;
        double rttMs;
    };
    const std::uint64_t now = kSentAt + 7'000'000;
    for (const Case& c : {Case{"zero stamp", 0, 7.0}, Case{"stamp in the future", now + 1, 7.0},
                          Case{"stamp equal to now", now, 0.0}}) {
        const auto request = table.prepare(kPeer, owner, kSentAt);
        auto reply = replyTo(request.bytes);
        for (int i = 0; i < 8; ++i)
            reply[8 + i] = static_cast<std::uint8_t>(c.echoedStamp >> (56 - 8 * i));
        received.clear();
        EXPECT_TRUE(table.deliver(reply, kPeer, 64, now)) << c.name;
        ASSERT_EQ(received.size(), 1u) << c.name;
        EXPECT_DOUBLE_EQ(received[0].rttMs, c.rttMs) << c.name;
    }
}

TEST_F(IcmpEchoTableTest, DropsWhatIsNotAReplyToARequestInFlight) {
    const auto request = table.prepare(kPeer, owner, kSentAt);
    const auto good = replyTo(request.bytes);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> datagram;
        std::uint32_t source;
    };
    auto retyped = good;
    retyped[0] = 3; // destination unreachable
    auto foreignIdent = good;
    foreignIdent[5] ^= 0xFF;
    auto unknownSequence = good;
    unknownSequence[7] ^= 0xFF;
    const std::vector<std::uint8_t> tooShort(good.begin(), good.begin() + 15);
    const std::vector<Case> cases{
        {"not an echo reply", retyped, kPeer},
        {"another identifier", foreignIdent, kPeer},
        {"sequence not in flight", unknownSequence, kPeer},
        {"shorter than 16 bytes", tooShort, kPeer},
        {"another source", good, kPeer + 1},
        {"truncated behind an IP header", withIpHeader(tooShort, 64), kPeer},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(table.deliver(c.datagram, c.source, 64, kSentAt)) << c.name;
    EXPECT_TRUE(received.empty());
    // The request stays in flight: the real reply still counts.
    EXPECT_TRUE(table.deliver(good, kPeer, 64, kSentAt));
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(IcmpEchoTableTest, OwnersKeepTheirRepliesApart) {
    std::vector<EchoReply> other;
    const auto second = table.addOwner([&](const EchoReply& reply) { other.push_back(reply); });
    const auto mine = table.prepare(kPeer, owner, kSentAt);
    const auto theirs = table.prepare(kPeer, second, kSentAt);
    EXPECT_TRUE(table.deliver(replyTo(theirs.bytes), kPeer, 64, kSentAt));
    EXPECT_TRUE(table.deliver(replyTo(mine.bytes), kPeer, 64, kSentAt));
    EXPECT_EQ(received.size(), 1u);
    EXPECT_EQ(other.size(), 1u);
    EXPECT_EQ(table.removeOwner(second), 1);
}

TEST_F(IcmpEchoTableTest, ReplyAfterTheOwnerLeftIsDroppedAndNotCounted) {
    const auto request = table.prepare(kPeer, owner, kSentAt);
    table.prepare(kPeer + 1, owner, kSentAt);
    EXPECT_EQ(table.removeOwner(owner), 0);
    EXPECT_EQ(table.inFlightCount(), 0u);
    EXPECT_FALSE(table.deliver(replyTo(request.bytes), kPeer, 64, kSentAt));
    EXPECT_TRUE(received.empty());
}

TEST(IcmpEchoTable, RemovingAnOwnerWaitsForItsRunningListener) {
    // A late reply races the end of its sweep: the receiving thread is inside the listener when
    // the sweep's thread removes the owner and would then free what the listener uses.
    IcmpEchoTable table(kIdent, 1);
    std::latch inListener(1);
    std::latch release(1);
    std::atomic<bool> listenerReturned{false};
    const auto owner = table.addOwner([&](const EchoReply&) {
        inListener.count_down();
        release.wait();
        listenerReturned = true;
    });
    const auto request = table.prepare(kPeer, owner, kSentAt);
    std::thread receiver([&] { table.deliver(replyTo(request.bytes), kPeer, 64, kSentAt); });
    inListener.wait();
    std::atomic<bool> sawListenerReturned{false};
    std::atomic<pid_t> sweepThread{0};
    std::atomic<bool> sweepEnded{false};
    std::thread sweepEnd([&] {
        sweepThread = gettid();
        EXPECT_EQ(table.removeOwner(owner), 1);
        sawListenerReturned = listenerReturned.load();
        sweepEnded = true;
    });
    // The listener is released only once the sweep's thread waits in removeOwner, or has come
    // back from it too early: a slow machine cannot let the test pass before it gets there.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!sweepEnded && !(sweepThread != 0 && sleepsInFutex(sweepThread)) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    release.count_down();
    receiver.join();
    sweepEnd.join();
    EXPECT_TRUE(sawListenerReturned);
}

TEST_F(IcmpEchoTableTest, AFailedSendLeavesNothingInFlight) {
    const auto request = table.prepare(kPeer, owner, kSentAt);
    table.forget(request.sequence);
    EXPECT_FALSE(table.deliver(replyTo(request.bytes), kPeer, 64, kSentAt));
}

} // namespace
} // namespace quarry
