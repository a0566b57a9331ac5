#include "core/probes/dns_resolver.h"

#include "core/async/stop_bridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

using namespace std::chrono_literals;
using quarry::DNSResolver;
using quarry::async::runSync;

TEST(DNSResolver, TextThatIsNotADottedQuadGivesNothing) {
    for (const std::string text : {"", "256.1.1.1", "1.2.3", "host.example", "1.2.3.4 "}) {
        EXPECT_EQ(runSync(DNSResolver::reverseLookup(text, 1s)), std::nullopt) << text;
    }
}

TEST(DNSResolver, ConcurrentLookupsAreIndependent) {
    // Loopback is named by the hosts file on any sane system; either way both calls agree.
    auto both = []() -> asio::awaitable<bool> {
        using namespace quarry::async;
        auto [a, b] = co_await (DNSResolver::reverseLookup("127.0.0.1", 2s) &&
                                DNSResolver::reverseLookup("127.0.0.1", 2s));
        co_return a == b;
    };
    EXPECT_TRUE(runSync(both()));
}

} // namespace
