#include "core/probes/netbios_resolver.h"

#include "core/async/stop_bridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using quarry::NetBIOSResolver;
using Bytes = std::vector<std::uint8_t>;
using Result = NetBIOSResolver::Result;

struct Entry {
    std::string name; // padded to 15 bytes with spaces
    std::uint8_t suffix;
    bool group;
};

// A node-status answer: header with `questions`, the answer name as a compression pointer,
// the ten resource bytes and the table.
Bytes reply(const std::vector<Entry>& entries, std::uint8_t announced,
            std::uint16_t questions = 0) {
    Bytes bytes{
        0x12, 0x34, 0x84, 0x00, std::uint8_t(questions >> 8), std::uint8_t(questions), 0x00, 0x01,
        0x00, 0x00, 0x00, 0x00};
    bytes.insert(bytes.end(), {0xC0, 0x0C});
    bytes.insert(bytes.end(), {0x00, 0x21, 0x00, 0x01, 0, 0, 0, 0, 0x00, 0x41});
    bytes.push_back(announced);
    for (const auto& entry : entries) {
        std::string name = entry.name;
        name.resize(15, ' ');
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(entry.suffix);
        bytes.push_back(entry.group ? 0x84 : 0x04);
        bytes.push_back(0x00);
    }
    return bytes;
}

Bytes reply(const std::vector<Entry>& entries) {
    return reply(entries, static_cast<std::uint8_t>(entries.size()));
}

TEST(NetBIOSQuery, IsTheFiftyByteWildcardNodeStatusRequest) {
    const auto query = NetBIOSResolver::buildQuery(0x1234);
    ASSERT_EQ(query.size(), 50u);
    EXPECT_EQ(Bytes(query.begin(), query.begin() + 6), (Bytes{0x12, 0x34, 0, 0, 0, 1}));
    EXPECT_EQ(Bytes(query.end() - 5, query.end()), (Bytes{0x00, 0x00, 0x21, 0x00, 0x01}));
    EXPECT_EQ(std::string(query.begin() + 13, query.begin() + 17), "CKAA");
    EXPECT_EQ(query[12], 0x20);
}

TEST(NetBIOSParse, TakesFirstComputerNameAndWorkgroup) {
    struct Case {
        const char* what;
        Bytes datagram;
        std::optional<Result> expected;
    };
    const std::vector<Case> cases{
        {"unique, group and server names",
         reply({{"PC-01", 0x00, false}, {"OFFICE", 0x00, true}, {"PC-01", 0x20, false}}),
         Result{"PC-01", "OFFICE"}},
        {"workgroup under 0x1E only", reply({{"PC-01", 0x00, false}, {"OFFICE", 0x1E, true}}),
         Result{"PC-01", std::nullopt}},
        {"two unique names", reply({{"FIRST", 0x00, false}, {"SECOND", 0x00, false}}),
         Result{"FIRST", std::nullopt}},
        {"domain master browser", reply({{"DOMAIN", 0x1B, false}}), Result{std::nullopt, "DOMAIN"}},
        {"padding with NULs and a name of spaces",
         reply(
             {{std::string("\0\0NAS", 5), 0x00, false}, {"   ", 0x00, true}, {"LAB", 0x1C, true}}),
         Result{"NAS", "LAB"}},
        {"non-ASCII name skipped", reply({{"\xC3\xA9T\xC3\xA9", 0x00, false}, {"PC", 0x00, false}}),
         Result{"PC", std::nullopt}},
        {"only other types", reply({{"PC-01", 0x20, false}, {"PC-01", 0x03, false}}), std::nullopt},
        {"empty table", reply({}, 0), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NetBIOSResolver::parseResponse(c.datagram), c.expected) << c.what;
    }
}

TEST(NetBIOSParse, RefusesRepliesThatEndEarlyOrOverstateTheirLengths) {
    const Bytes full = reply({{"PC-01", 0x00, false}, {"OFFICE", 0x00, true}});
    std::vector<std::pair<const char*, Bytes>> cases{
        {"11 bytes", Bytes(full.begin(), full.begin() + 11)},
        {"header only", Bytes(full.begin(), full.begin() + 12)},
        {"pointer cut in half", Bytes(full.begin(), full.begin() + 13)},
        {"count byte missing", Bytes(full.begin(), full.begin() + 24)},
        {"last entry cut", Bytes(full.begin(), full.end() - 1)},
        {"three announced, two held", reply({{"PC-01", 0x00, false}, {"OFFICE", 0x00, true}}, 3)},
        {"255 announced", reply({{"PC-01", 0x00, false}}, 255)},
    };
    // Two questions announced, but the datagram ends inside the first.
    Bytes questions{0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0x20, 'C', 'K', 'A'};
    cases.emplace_back("ends inside the questions", questions);
    // A label whose length runs past the end.
    Bytes label(12, 0);
    label.insert(label.end(), {0x3F, 'A', 'B'});
    cases.emplace_back("label past the end", label);
    for (const auto& [what, datagram] : cases) {
        EXPECT_EQ(NetBIOSResolver::parseResponse(datagram), std::nullopt) << what;
    }
    EXPECT_TRUE(NetBIOSResolver::parseResponse(full));
}

TEST(NetBIOSParse, EveryCutOfAValidReplyIsRefusedWithoutReadingPastIt) {
    const Bytes full = reply({{"PC-01", 0x00, false}, {"OFFICE", 0x00, true}});
    for (std::size_t length = 0; length <= full.size(); ++length) {
        // A copy of exactly `length` bytes, so a read past it is caught by sanitizers.
        const Bytes cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_EQ(NetBIOSResolver::parseResponse(cut).has_value(), length == full.size()) << length;
    }
}

TEST(NetBIOSParse, SkipsQuestionsAndUncompressedAnswerNames) {
    // One question (the echoed wildcard name), then the answer's name written out in full.
    Bytes datagram{0, 0, 0x84, 0, 0, 1, 0, 1, 0, 0, 0, 0};
    const auto query = NetBIOSResolver::buildQuery(0);
    datagram.insert(datagram.end(), query.begin() + 12, query.end());
    datagram.insert(datagram.end(), query.begin() + 12, query.begin() + 46);
    const Bytes table = reply({{"PRINTER", 0x00, false}});
    datagram.insert(datagram.end(), table.begin() + 14, table.end());
    EXPECT_EQ(NetBIOSResolver::parseResponse(datagram), (Result{"PRINTER", std::nullopt}));
}

TEST(NetBIOSResolve, RefusedPortOrBadAddressEndsWithNothing) {
    using quarry::async::runSync;
    const auto start = std::chrono::steady_clock::now();
    // Nothing listens on loopback's port 137 in the jail: the ICMP unreachable ends the query.
    EXPECT_EQ(runSync(NetBIOSResolver::resolve("127.0.0.1")), std::nullopt);
    EXPECT_EQ(runSync(NetBIOSResolver::resolve("not an address")), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace
