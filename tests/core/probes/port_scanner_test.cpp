#include "core/probes/port_scanner.h"

#include "core/async/stop_bridge.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using quarry::PortScanner;
using Ports = std::vector<int>;

struct ParseCase {
    std::string text;
    std::optional<Ports> expected;
};

TEST(PortScannerParsePorts, AcceptsListsRangesAndLooseSpacing) {
    const std::vector<ParseCase> cases{
        {"22, 80, 8000-8002", Ports{22, 80, 8000, 8001, 8002}},
        {"80,80", Ports{80}},
        {"443, 22", Ports{22, 443}},
        {"1 - 3", Ports{1, 2, 3}},
        {"\t+22 ,0080,", Ports{22, 80}},
        {"\u00a022\u3000,\u202f23 -\u200a24", Ports{22, 23, 24}},
        {"65535", Ports{65535}},
        {"5-5", Ports{5}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PortScanner::parsePorts(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(PortScanner::parsePorts("1-1024")->size(), 1024u);
}

TEST(PortScannerParsePorts, RefusesTheWholeListForOneBadPiece) {
    for (const std::string text :
         {"", ",, ,", "0", "65536", "100-10", "-5", "5-", "abc", "80 443", "22, x", "8O",
          "99999999999999999999999", "-22", "22\n", "1-65536", "0x50", "22,\u00a0,2-a"}) {
        EXPECT_EQ(PortScanner::parsePorts(text), std::nullopt) << text;
    }
}

TEST(PortScannerVocabulary, NamesAndFormatsPorts) {
    EXPECT_EQ(PortScanner::serviceName(5000), "synology");
    EXPECT_EQ(PortScanner::serviceName(62078), "iphone-sync");
    EXPECT_EQ(PortScanner::serviceName(20), "ftp-data");
    EXPECT_EQ(PortScanner::serviceName(2222), std::nullopt);
    EXPECT_EQ(PortScanner::formatList(Ports{22, 2222}), "22 (ssh), 2222");
    EXPECT_EQ(PortScanner::formatList(Ports{}), "");
    const Ports common{22, 80, 443, 445, 548, 3389, 5900, 8080, 8443, 9100, 62078};
    EXPECT_EQ(PortScanner::commonPorts(), common);
    // The default field text names the same ports (the parser sorts them; they already are).
    EXPECT_EQ(PortScanner::parsePorts(PortScanner::defaultPortsInput), common);
    EXPECT_EQ(PortScanner::parsePorts(PortScanner::webPortsInput)->size(), 8u);
}

// A listener on loopback and a port known to refuse (bound once, then released).
struct LoopbackPorts {
    asio::io_context io;
    asio::ip::tcp::acceptor listener{io, {asio::ip::address_v4::loopback(), 0}};
    int open = listener.local_endpoint().port();
    int refused = [&] {
        asio::ip::tcp::acceptor temporary(io, {asio::ip::address_v4::loopback(), 0});
        return static_cast<int>(temporary.local_endpoint().port());
    }();
};

TEST(PortScannerProbe, FindsOpenPortsOnLoopbackAndReportsTwiceNamedPortsTwice) {
    LoopbackPorts ports;
    const auto found = quarry::async::runSync(
        PortScanner::probe("127.0.0.1", {ports.refused, ports.open, 0, 70000, ports.open}, 2000));
    EXPECT_EQ(found, (Ports{ports.open, ports.open}));
}

TEST(PortScannerProbe, EmptyListBadAddressOrStoppedCallerOpensNothing) {
    LoopbackPorts ports;
    using quarry::async::runSync;
    EXPECT_TRUE(runSync(PortScanner::probe("127.0.0.1", {}, 500)).empty());
    EXPECT_TRUE(runSync(PortScanner::probe("127.0.0.256", {ports.open}, 500)).empty());
    EXPECT_TRUE(runSync(PortScanner::probe("localhost", {ports.open}, 500)).empty());
    std::stop_source stop;
    stop.request_stop();
    EXPECT_TRUE(
        runSync(PortScanner::probe("127.0.0.1", {ports.open}, 500), stop.get_token()).empty());
}

TEST(PortScannerProbe, ManyPortsRunThroughTheWindow) {
    LoopbackPorts ports;
    Ports list(300, ports.refused);
    list[150] = ports.open;
    const auto found =
        quarry::async::runSync(PortScanner::probe("127.0.0.1", std::move(list), 2000));
    EXPECT_EQ(found, Ports{ports.open});
}

} // namespace
