#include "lab/lab_env.h"

#include "core/async/stop_bridge.h"
#include "core/async/windowed.h"
#include "core/discovery/network_scanner.h"
#include "core/probes/dns_resolver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

// Reverse DNS under load: a window of look-ups against a name server of the test's own on
// loopback, which the resolver is pointed at for the test's process alone (a bind mount over
// resolv.conf in the private mount namespace that `ip netns exec` gives every lab test).
namespace quarry::lab {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The name the server gives 192.0.2.N.
std::string nameFor(int n) {
    return "n" + std::to_string(n) + ".slow.test";
}

std::string addressFor(int n) {
    return "192.0.2." + std::to_string(n);
}

// A PTR-only name server on 127.0.0.1:53: answers every question about 192.0.2.N with
// nameFor(N) after `delay`, each on its own schedule; never answers for N of `silentFrom` and up.
class SlowNameServer {
public:
    SlowNameServer(Clock::duration delay, int silentFrom)
        : m_delay(delay), m_silentFrom(silentFrom) {
        m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(53);
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_bound = m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
        if (m_bound) {
            m_thread = std::thread([this] { serve(); });
        }
    }
    ~SlowNameServer() {
        m_stop = true;
        if (m_thread.joinable()) {
            m_thread.join();
        }
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    bool bound() const { return m_bound; }

private:
    struct Pending {
        Clock::time_point due;
        std::vector<std::uint8_t> reply;
        sockaddr_in peer;
    };

    void serve() {
        std::vector<Pending> pending;
        while (!m_stop) {
            pollfd readable{m_fd, POLLIN, 0};
            if (poll(&readable, 1, 2) > 0) {
                receive(pending);
            }
            const auto now = Clock::now();
            for (auto it = pending.begin(); it != pending.end();) {
                if (it->due > now) {
                    ++it;
                    continue;
                }
                sendto(m_fd, it->reply.data(), it->reply.size(), 0,
                       reinterpret_cast<const sockaddr*>(&it->peer), sizeof it->peer);
                it = pending.erase(it);
            }
        }
    }

    void receive(std::vector<Pending>& pending) {
        std::array<std::uint8_t, 512> query{};
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const ssize_t n = recvfrom(m_fd, query.data(), query.size(), 0,
                                   reinterpret_cast<sockaddr*>(&peer), &length);
        if (n < 12) {
            return;
        }
        // The question: labels "N.2.0.192.in-addr.arpa", then type and class.
        std::size_t at = 12;
        std::vector<std::string> labels;
        while (at < static_cast<std::size_t>(n) && query[at] != 0) {
            const std::size_t size = query[at];
            if (at + 1 + size > static_cast<std::size_t>(n)) {
                return;
            }
            labels.emplace_back(reinterpret_cast<const char*>(&query[at + 1]), size);
            at += 1 + size;
        }
        const std::size_t questionEnd = at + 5;
        if (questionEnd > static_cast<std::size_t>(n) || labels.size() != 6 || labels[1] != "2" ||
            labels[2] != "0" || labels[3] != "192") {
            return;
        }
        const int host = std::stoi(labels[0]);
        if (host >= m_silentFrom) {
            return;
        }
        std::vector<std::uint8_t> reply(query.begin(), query.begin() + questionEnd);
        reply[2] = 0x81; // a response, recursion desired and available, no error
        reply[3] = 0x80;
        reply[5] = 1;               // one question
        reply[6] = 0, reply[7] = 1; // one answer
        for (int i = 8; i < 12; ++i) {
            reply[i] = 0;
        }
        const std::string name = nameFor(host);
        std::vector<std::uint8_t> rdata;
        for (std::size_t start = 0; start <= name.size();) {
            const auto dot = std::min(name.find('.', start), name.size());
            rdata.push_back(static_cast<std::uint8_t>(dot - start));
            rdata.insert(rdata.end(), name.begin() + start, name.begin() + dot);
            start = dot + 1;
        }
        rdata.push_back(0);
        const std::uint8_t answer[] = {
            0xC0, 0x0C, 0, 12, 0, 1, 0, 0, 0, 60, 0, static_cast<std::uint8_t>(rdata.size())};
        reply.insert(reply.end(), std::begin(answer), std::end(answer));
        reply.insert(reply.end(), rdata.begin(), rdata.end());
        pending.push_back({Clock::now() + m_delay, std::move(reply), peer});
    }

    Clock::duration m_delay;
    int m_silentFrom;
    int m_fd = -1;
    bool m_bound = false;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Points this process's resolver at `conf` for its lifetime.
class ResolverOverride {
public:
    explicit ResolverOverride(const std::string& conf) {
        std::ofstream(m_path) << conf;
        m_mounted = mount(m_path.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    }
    ~ResolverOverride() {
        if (m_mounted) {
            umount2("/etc/resolv.conf", MNT_DETACH);
        }
        unlink(m_path.c_str());
    }
    bool mounted() const { return m_mounted; }

private:
    std::string m_path = stateDir() + "/resolv-" + std::to_string(getpid()) + ".conf";
    bool m_mounted = false;
};

// True when this process has a mount namespace of its own, so a bind mount stays in it.
bool privateMounts() {
    return capture("readlink /proc/self/ns/mnt") != capture("readlink /proc/1/ns/mnt");
}

// Looks up 192.0.2.N for every N of [first, first + count) at once, each with `timeout`.
std::vector<std::optional<std::string>> lookUpAll(int first, int count, Clock::duration timeout) {
    std::vector<std::optional<std::string>> names(count);
    auto lookUp = [&](std::size_t i) -> asio::awaitable<void> {
        names[i] =
            co_await DNSResolver::reverseLookup(addressFor(first + static_cast<int>(i)), timeout);
    };
    async::runSync(async::forEachWindowed(count, count, std::move(lookUp)));
    return names;
}

#define QUARRY_REQUIRE_OWN_RESOLVER(server, resolver)                                              \
    do {                                                                                           \
        ASSERT_TRUE(privateMounts()) << "the test must run under ip netns exec";                   \
        ASSERT_TRUE((server).bound()) << "port 53 of loopback is taken";                           \
        ASSERT_TRUE((resolver).mounted());                                                         \
    } while (false)

TEST(ProbesLabDNSQueue, AWindowOfSlowAnswersLosesNoName) {
    QUARRY_REQUIRE_LAB();
    // Every answer takes 0.6 s, well within the 1 s time-out of each look-up.
    SlowNameServer server(600ms, 256);
    ResolverOverride resolver("nameserver 127.0.0.1\noptions timeout:2 attempts:1\n");
    QUARRY_REQUIRE_OWN_RESOLVER(server, resolver);
    const int window = static_cast<int>(NetworkScanner::enrichConcurrency);
    const auto names = lookUpAll(1, window, NetworkScanner::reverseLookupTimeout);
    for (int i = 0; i < window; ++i) {
        EXPECT_EQ(names[i], nameFor(1 + i)) << addressFor(1 + i);
    }
}

TEST(ProbesLabDNSQueue, ALookUpThatTimesOutSoonFreesItsThread) {
    QUARRY_REQUIRE_LAB();
    // A slow resolver schedule: 10 s per try, two tries.
    constexpr auto resolverTry = 10s;
    SlowNameServer server(0ms, 128);
    ResolverOverride resolver("nameserver 127.0.0.1\noptions timeout:" +
                              std::to_string(resolverTry.count()) + " attempts:2\n");
    QUARRY_REQUIRE_OWN_RESOLVER(server, resolver);
    // A whole pool of look-ups that are never answered...
    const auto unanswered = lookUpAll(128, DNSResolver::poolThreads, 1s);
    for (const auto& name : unanswered) {
        EXPECT_EQ(name, std::nullopt);
    }
    // ...and then a window of quick answers, which must not wait for a free thread until the
    // resolver ends a try it was not told to cut.
    const auto start = Clock::now();
    const auto names = lookUpAll(1, DNSResolver::poolThreads, 1s);
    const auto took = Clock::now() - start;
    for (int i = 0; i < DNSResolver::poolThreads; ++i) {
        EXPECT_EQ(names[i], nameFor(1 + i)) << addressFor(1 + i);
    }
    EXPECT_LT(took, resolverTry / 2);
}

} // namespace
} // namespace quarry::lab
