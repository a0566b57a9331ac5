#include "lab/lab_env.h"

#include "core/async/stop_bridge.h"
#include "core/async/timeout.h"
#include "core/probes/banner_probe.h"
#include "core/probes/dns_resolver.h"
#include "core/probes/netbios_resolver.h"
#include "core/probes/port_scanner.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace quarry::lab {
namespace {

using namespace std::chrono_literals;
using async::runSync;
using Clock = std::chrono::steady_clock;

// Peers of tests/lab/peers.d/20-probes.sh.
constexpr std::string_view kNbns = "10.77.1.21";
constexpr std::string_view kWeb = "10.77.1.22";
constexpr std::string_view kSsh = "10.77.1.23";
constexpr std::string_view kBanner = "10.77.1.24";
constexpr std::string_view kSilent = "10.77.1.25";
constexpr std::string_view kPorts = "10.77.1.26";
constexpr std::string_view kGarbage = "10.77.1.27";
constexpr std::string_view kRedirect = "10.77.1.28";
constexpr std::string_view kDrop = "10.77.1.29";
const std::string kWebTitle = "Lab & Co <Web> &eacute;t&eacute;";

// Runs `task` and gives its value with the wall time it took.
template <typename T> std::pair<T, Clock::duration> timed(asio::awaitable<T> task) {
    const auto start = Clock::now();
    T value = runSync(std::move(task));
    return {std::move(value), Clock::now() - start};
}

std::string text(std::string_view view) {
    return std::string(view);
}

TEST(ProbesLabDNS, NamesComeFromThePtrRecordsExactly) {
    QUARRY_REQUIRE_LAB();
    EXPECT_EQ(runSync(DNSResolver::reverseLookup(text(kHost1), 1s)), "host1.lab.test");
    // No record: the resolver says so, and the numeric form is not returned.
    EXPECT_EQ(runSync(DNSResolver::reverseLookup(text(kTtl128), 1s)), std::nullopt);
}

TEST(ProbesLabDNS, TimeOutHoldsWhileTheResolverHangs) {
    QUARRY_REQUIRE_LAB();
    ASSERT_EQ(runInPeer("dns", "nft add table inet hang && nft add chain inet hang input "
                               "\"{ type filter hook input priority 0; }\" && nft add rule "
                               "inet hang input meta l4proto \"{ tcp, udp }\" th dport 53 drop"),
              0);
    // Several at once, more than fit a window of the pool that then stays blocked for seconds.
    constexpr auto timeout = 1s;
    auto many = [timeout]() -> asio::awaitable<int> {
        using namespace async;
        auto [a, b] = co_await (DNSResolver::reverseLookup("10.77.1.14", timeout) &&
                                DNSResolver::reverseLookup("10.77.1.15", timeout));
        co_return (a ? 1 : 0) + (b ? 1 : 0);
    };
    const auto [found, took] = timed(many());
    runInPeer("dns", "nft delete table inet hang");
    EXPECT_EQ(found, 0);
    // Together, not one after the other, and not held for the resolver's own retries.
    EXPECT_LT(took, 2 * timeout);
    EXPECT_GE(took, timeout * 9 / 10);
}

TEST(ProbesLabNetBIOS, ReadsNmbdsComputerNameAndWorkgroup) {
    QUARRY_REQUIRE_LAB();
    std::optional<NetBIOSResolver::Result> result;
    // nmbd answers once it has registered its names: give it a few tries after start-up.
    for (int attempt = 0; attempt < 20 && !result; ++attempt) {
        result = runSync(NetBIOSResolver::resolve(text(kNbns)));
        if (!result) {
            std::this_thread::sleep_for(500ms);
        }
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(result->computerName, "LABPC-21");
    EXPECT_EQ(result->workgroup, "LABGROUP");
}

TEST(ProbesLabNetBIOS, SilenceGarbageAndRefusalGiveNothingInTime) {
    QUARRY_REQUIRE_LAB();
    constexpr std::chrono::milliseconds timeout{NetBIOSResolver::timeoutMs};
    for (const auto peer : {kSilent, kDrop}) {
        const auto [result, took] = timed(NetBIOSResolver::resolve(text(peer)));
        EXPECT_EQ(result, std::nullopt) << peer;
        EXPECT_GE(took, timeout * 9 / 10) << peer;
        EXPECT_LT(took, 2 * timeout) << peer;
    }
    // A reply that announces more names than it holds; a host without NetBIOS (ICMP refusal):
    // both end before the time-out.
    for (const auto peer : {kGarbage, kHost1}) {
        const auto [result, took] = timed(NetBIOSResolver::resolve(text(peer)));
        EXPECT_EQ(result, std::nullopt) << peer;
        EXPECT_LT(took, timeout) << peer;
    }
}

TEST(ProbesLabPorts, OpenRefusedAndDroppedPorts) {
    QUARRY_REQUIRE_LAB();
    const auto [open, took] =
        timed(PortScanner::probe(text(kPorts), {21, 22, 80, 443, 445, 950}, 800));
    EXPECT_EQ(open, (std::vector<int>{22, 80, 443, 445}));
    EXPECT_GE(took, 750ms); // the dropped port waits for its time-out
    // Refused ports end at once on Linux: the reset arrives long before the time-out.
    constexpr int timeoutMs = 5000;
    const auto [none, quick] = timed(PortScanner::probe(text(kPorts), {21, 23, 24, 25}, timeoutMs));
    EXPECT_TRUE(none.empty());
    EXPECT_LT(quick, std::chrono::milliseconds(timeoutMs));
}

TEST(ProbesLabPorts, StoppedProbeKeepsWhatItFound) {
    QUARRY_REQUIRE_LAB();
    constexpr std::chrono::milliseconds timeout{5000};
    std::vector<int> ports{22, 80};
    for (int port = 900; port < 1000; ++port) {
        ports.push_back(port); // dropped: each waits for its time-out
    }
    // Stopped well after the open ports answer and well before the dropped ones give up.
    std::stop_source stop;
    std::jthread stopper([&] {
        std::this_thread::sleep_for(timeout / 5);
        stop.request_stop();
    });
    const auto start = Clock::now();
    const auto open =
        runSync(PortScanner::probe(text(kPorts), ports, int(timeout.count())), stop.get_token());
    EXPECT_EQ(open, (std::vector<int>{22, 80}));
    EXPECT_LT(Clock::now() - start, timeout);
}

TEST(ProbesLabBanner, HttpsTitleWinsThenHttpThenSsh) {
    QUARRY_REQUIRE_LAB();
    EXPECT_EQ(runSync(BannerProbe::fetch(text(kWeb), {22, 80, 443})), "Lab HTTPS Console");
    EXPECT_EQ(runSync(BannerProbe::fetch(text(kWeb), {80, 22})), kWebTitle);
    EXPECT_EQ(runSync(BannerProbe::fetch(text(kWeb), {22})), "SSH-2.0-LabWeb");
    const auto openssh = runSync(BannerProbe::fetch(text(kSsh), {22}));
    ASSERT_TRUE(openssh);
    EXPECT_EQ(openssh->rfind("SSH-2.0-OpenSSH", 0), 0u) << *openssh;
}

TEST(ProbesLabBanner, SshGreetingsOfEveryShape) {
    QUARRY_REQUIRE_LAB();
    const std::string peer = text(kBanner);
    EXPECT_EQ(runSync(BannerProbe::fetchSSHBanner(peer, 22, 1000)), "SSH-2.0-LabBanner");
    EXPECT_EQ(runSync(BannerProbe::fetchSSHBanner(peer, 2222, 1000)), "SSH-2.0-NoLineEnd");
    EXPECT_EQ(runSync(BannerProbe::fetchSSHBanner(peer, 2223, 1000)), std::nullopt);
    EXPECT_EQ(runSync(BannerProbe::fetchSSHBanner(peer, 2224, 1000)), std::nullopt); // refused
}

TEST(ProbesLabBanner, RedirectsStayOnTheDevice) {
    QUARRY_REQUIRE_LAB();
    const std::string peer = text(kRedirect);
    // To the same address on another scheme and port: followed, its self-signed certificate
    // accepted for the title.
    EXPECT_EQ(runSync(BannerProbe::fetchHTTPTitle(peer, "http", 8082, 1500ms)),
              "Lab Moved Console");
    // To another device, by address or by name: not followed, and no title of that host.
    EXPECT_EQ(runSync(BannerProbe::fetchHTTPTitle(peer, "http", 80, 1500ms)), std::nullopt);
    EXPECT_EQ(runSync(BannerProbe::fetchHTTPTitle(peer, "http", 8080, 1500ms)), std::nullopt);
    // A redirect loop ends.
    EXPECT_EQ(runSync(BannerProbe::fetchHTTPTitle(peer, "http", 8081, 1500ms)), std::nullopt);
}

TEST(ProbesLabBanner, ARedirectNeverReachesTheScanningMachine) {
    QUARRY_REQUIRE_LAB();
    // The peer sends the probe to 127.0.0.1:8084, where this test listens.
    asio::io_context io;
    asio::ip::tcp::acceptor listener(io, {asio::ip::make_address_v4("127.0.0.1"), 8084});
    listener.non_blocking(true);
    EXPECT_EQ(runSync(BannerProbe::fetchHTTPTitle(text(kRedirect), "http", 8083, 1500ms)),
              std::nullopt);
    asio::error_code error;
    asio::ip::tcp::socket caller(io);
    listener.accept(caller, error);
    EXPECT_EQ(error, asio::error::would_block) << "the probe connected to the scanning machine";
}

TEST(ProbesLabBanner, APageCutThroughACharacterKeepsItsTitle) {
    QUARRY_REQUIRE_LAB();
    // The read stops at 64 KiB, after the first byte of a 2-byte character.
    EXPECT_EQ(runSync(BannerProbe::fetchHTTPTitle(text(kGarbage), "http", 8081, 1500ms)),
              std::optional<std::string>("Coupée"));
}

TEST(ProbesLabBanner, EndlessBodiesAndBrokenServersEndInTime) {
    QUARRY_REQUIRE_LAB();
    const std::string peer = text(kGarbage);
    constexpr auto timeout = 1500ms;
    // The read stops at 64 KiB: a title at the start is read at once, one after it never is;
    // neither waits for the time-out.
    const auto [early, earlyTook] = timed(BannerProbe::fetchHTTPTitle(peer, "http", 8080, timeout));
    EXPECT_EQ(early, "Endless");
    EXPECT_LT(earlyTook, timeout);
    const auto [late, lateTook] = timed(BannerProbe::fetchHTTPTitle(peer, "http", 80, timeout));
    EXPECT_EQ(late, std::nullopt);
    EXPECT_LT(lateTook, timeout);
    EXPECT_EQ(runSync(BannerProbe::fetchHTTPTitle(peer, "https", 443, timeout)), std::nullopt);
    // Silent and dropping hosts cost at most a whole transfer per web read and 1 s for SSH.
    constexpr auto budget = 2 * BannerProbe::resourceTimeout + 1s;
    for (const auto quiet : {kSilent, kDrop}) {
        const auto [nothing, took] = timed(BannerProbe::fetch(text(quiet), {22, 80, 443}));
        EXPECT_EQ(nothing, std::nullopt) << quiet;
        EXPECT_LT(took, budget * 3 / 2) << quiet;
    }
}

} // namespace
} // namespace quarry::lab
