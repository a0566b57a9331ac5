#include "core/probes/dns_resolver.h"

#include "core/async/stop_bridge.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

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
    // Loopback is named by the hosts file: both look-ups, run side by side, find that name.
    using Names = std::pair<std::optional<std::string>, std::optional<std::string>>;
    auto both = []() -> asio::awaitable<Names> {
        using namespace quarry::async;
        auto [a, b] = co_await (DNSResolver::reverseLookup("127.0.0.1", 2s) &&
                                DNSResolver::reverseLookup("127.0.0.1", 2s));
        co_return Names{std::move(a), std::move(b)};
    };
    const auto [a, b] = runSync(both());
    ASSERT_TRUE(a.has_value());
    ASSERT_TRUE(b.has_value());
    EXPECT_FALSE(a->empty());
    EXPECT_EQ(*a, *b);
}

} // namespace
