#include "core/probes/banner_probe.h"

#include "core/async/stop_bridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using quarry::BannerProbe;
using quarry::TrustAllDelegate;

struct TitleCase {
    std::string page;
    std::optional<std::string> title;
};

TEST(BannerProbeTitle, ReadsTheFirstTitleLikeTheRegularExpression) {
    const std::vector<TitleCase> cases{
        {"<html><head><title>Router</title></head>", "Router"},
        {"<TITLE lang=\"en\" class='x'>  R&amp;D &eacute;quipe \n</TiTlE>", "R&D &eacute;quipe"},
        {"<title>\n  Line one\n  Line two\n</title>", "Line one\n  Line two"},
        {"<title>&amp;lt;b&amp;gt; &quot;q&quot; &#39;s&#39;&nbsp;x</title>", "<b> \"q\" 's' x"},
        {"<title></title><title>Second</title>", std::nullopt},
        {"<title> \t\n </title>", std::nullopt},
        {"<title>&nbsp;</title>", std::nullopt},
        {"<html>no title here</html>", std::nullopt},
        {"<title>never closed", std::nullopt},
        {"<title never closed either", std::nullopt},
        {"<title>a</title >", std::nullopt},
        {"<titles>Plural</title>", "Plural"},
        {"<title>One</title><title>Two</title>", "One"},
        {"<title>x<y>z</title>", "x<y>z"},
        {"<ti<title>Nested</title>", "Nested"},
        {"\xE2\x80\x83<title>\xC2\xA0"
         "Caf\xC3\xA9\xE2\x80\x83</title>",
         "Caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BannerProbe::extractTitle(c.page), c.title) << c.page;
    }
}

TEST(BannerProbeTitle, LongBrokenPageEndsQuickly) {
    // 64 KiB of opening tags without an end: linear work, no recursion.
    std::string page;
    while (page.size() < BannerProbe::bodyLimit) {
        page += "<title";
    }
    EXPECT_EQ(BannerProbe::extractTitle(page), std::nullopt);
    page = "<title>" + std::string(BannerProbe::bodyLimit, 'a') + "</title>";
    EXPECT_EQ(BannerProbe::extractTitle(page)->size(), BannerProbe::bodyLimit);
}

struct LineCase {
    std::string bytes;
    std::optional<std::string> line;
};

TEST(BannerProbeSSH, TakesTheFirstLineOfTheGreeting) {
    const std::vector<LineCase> cases{
        {"SSH-2.0-OpenSSH_9.2p1 Debian-2\r\n", "SSH-2.0-OpenSSH_9.2p1 Debian-2"},
        {"SSH-2.0-Lab\r\nsecond\r\n", "SSH-2.0-Lab"},
        {"\r\n\nSSH-2.0-After-Blank\n", "SSH-2.0-After-Blank"},
        {"SSH-2.0-no-line-end", "SSH-2.0-no-line-end"},
        {"   \r\nSSH-2.0-x\r\n", ""},
        {"\r\n\r\n", std::nullopt},
        {"", std::nullopt},
        {"SSH-2.0-\xC3(bad utf8)\r\n", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::span bytes(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                              c.bytes.size());
        EXPECT_EQ(BannerProbe::firstLine(bytes), c.line) << c.bytes;
    }
}

TEST(TrustAllDelegate, TrustsOnlyLocalAddressLiterals) {
    for (const std::string host :
         {"10.0.0.1", "127.0.0.1", "169.254.1.1", "172.16.0.1", "172.31.255.255", "192.168.1.1"}) {
        EXPECT_TRUE(TrustAllDelegate::isLocalIP(host)) << host;
        EXPECT_TRUE(TrustAllDelegate::acceptsAnyCertificate(host)) << host;
    }
    for (const std::string host : {"172.15.0.1", "172.32.0.1", "8.8.8.8", "198.51.100.10",
                                   "router.local", "", "169.253.1.1"}) {
        EXPECT_FALSE(TrustAllDelegate::isLocalIP(host)) << host;
        EXPECT_FALSE(TrustAllDelegate::acceptsAnyCertificate(host)) << host;
    }
    // Forms the dotted-quad reader takes but a URL would hand to a name lookup.
    for (const std::string host : {"192.168.1.1.", "010.0.0.1", "+10.0.0.1"}) {
        EXPECT_TRUE(TrustAllDelegate::isLocalIP(host)) << host;
        EXPECT_FALSE(TrustAllDelegate::acceptsAnyCertificate(host)) << host;
    }
}

// A loopback listener that sends `greeting` to each client (or nothing, when empty) and keeps
// the connection open until the client leaves.
class GreetingServer {
public:
    explicit GreetingServer(std::string greeting) : m_greeting(std::move(greeting)) {
        m_thread = std::thread([this] {
            asio::ip::tcp::socket client(m_io);
            asio::error_code error;
            m_acceptor.accept(client, error);
            if (!error && !m_greeting.empty()) {
                asio::write(client, asio::buffer(m_greeting), error);
            }
            char sink[16];
            client.read_some(asio::buffer(sink), error); // until the probe closes
        });
    }
    ~GreetingServer() {
        m_acceptor.close();
        m_thread.join();
    }
    int port() const { return m_acceptor.local_endpoint().port(); }

private:
    std::string m_greeting;
    asio::io_context m_io;
    asio::ip::tcp::acceptor m_acceptor{m_io, {asio::ip::address_v4::loopback(), 0}};
    std::thread m_thread;
};

TEST(BannerProbeSSH, ReadsALoopbackGreetingAndGivesUpOnSilence) {
    using quarry::async::runSync;
    {
        GreetingServer server("SSH-2.0-Loopback\r\n");
        EXPECT_EQ(runSync(BannerProbe::fetchSSHBanner("127.0.0.1", server.port(), 2000)),
                  "SSH-2.0-Loopback");
    }
    {
        GreetingServer silent("");
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(runSync(BannerProbe::fetchSSHBanner("127.0.0.1", silent.port(), 100)),
                  std::nullopt);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    }
    EXPECT_EQ(runSync(BannerProbe::fetchSSHBanner("127.0.0.1", 0, 100)), std::nullopt);
}

TEST(BannerProbeFetch, NoKnownPortOrStoppedCallerGivesNothing) {
    using quarry::async::runSync;
    EXPECT_EQ(runSync(BannerProbe::fetch("127.0.0.1", {8080, 21})), std::nullopt);
    std::stop_source stop;
    stop.request_stop();
    EXPECT_EQ(runSync(BannerProbe::fetch("127.0.0.1", {443, 80, 22}), stop.get_token()),
              std::nullopt);
}

} // namespace
