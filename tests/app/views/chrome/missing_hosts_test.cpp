#include "app/views/chrome/missing_hosts.h"

#include "core/model/ipv4.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quarry {
namespace {

Host record(const std::string& ip, std::optional<std::string> mac = std::nullopt) {
    Host host;
    host.ip = ip;
    host.mac = std::move(mac);
    return host;
}

// The popover lists the first twelve missing records by address, records of one address in the
// diff's order, and an address that does not read first; the rest are not copied.
TEST(MissingHosts, TheFirstTwelveByAddressTiesInTheDiffsOrder) {
    ScanSnapshot baseline;
    for (int i = 20; i >= 1; --i) {
        baseline.hosts.push_back(record("10.0.0." + std::to_string(i)));
    }
    baseline.hosts.push_back(record("10.0.0.3", "02:00:00:00:00:02"));
    baseline.hosts.push_back(record("10.0.0.3", "02:00:00:00:00:01"));
    baseline.hosts.push_back(record("not an address", "02:00:00:00:00:03"));
    const auto diff = SnapshotDiff::compute({}, baseline);

    std::vector<Host> expected = diff.missingRecords();
    std::stable_sort(expected.begin(), expected.end(), [](const Host& a, const Host& b) {
        return IPv4::uint32(a.ip).value_or(0) < IPv4::uint32(b.ip).value_or(0);
    });
    expected.resize(12);
    const auto shown = missingHostsToShow(diff);
    EXPECT_EQ(shown, expected);
    ASSERT_EQ(shown.size(), 12u);
    EXPECT_EQ(shown[0].ip, "not an address");
    EXPECT_EQ(
        std::count_if(shown.begin(), shown.end(), [](const Host& h) { return h.ip == "10.0.0.3"; }),
        3);
}

} // namespace
} // namespace quarry
