#include "app/model/comparison/comparison_index.h"

#include "core/report/snapshot_diff.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarry {
namespace {

Host host(std::string ip, std::optional<std::string> mac = std::nullopt,
          std::optional<std::string> name = std::nullopt,
          Host::Status status = Host::Status::alive) {
    Host made;
    made.ip = std::move(ip);
    made.mac = std::move(mac);
    made.hostname = std::move(name);
    made.status = status;
    return made;
}

std::optional<SnapshotDiff> wholeDiffOf(const std::vector<Host>& hosts,
                                        const std::shared_ptr<const ScanSnapshot>& baseline) {
    return ComparisonIndex::build(hosts, ComparisonIndex::baselineOf(baseline)).wholeDiff(hosts);
}

TEST(ComparisonIndexWholeDiff, FindsWhatTheComparisonByTextsFinds) {
    const struct {
        const char* name;
        std::vector<Host> now;
        std::vector<Host> before;
    } cases[] = {
        {"new, modified, missing and unchanged",
         {host("10.0.0.1", std::nullopt, "a"), host("10.0.0.2", "aa:bb:cc:dd:ee:02", "b"),
          host("10.0.0.3")},
         {host("10.0.0.1", std::nullopt, "old"), host("10.0.0.9", "aa:bb:cc:dd:ee:02", "b"),
          host("10.0.0.4")}},
        {"the later of two hosts that share an anchor counts, on either side",
         {host("10.0.0.1", "aa:bb:cc:dd:ee:01", "first"),
          host("10.0.0.2", "AA-BB-CC-DD-EE-01", "second"), host("10.0.0.3", std::nullopt, "x"),
          host("10.0.0.3", std::nullopt, "y")},
         {host("10.0.0.7", "aa:bb:cc:dd:ee:01", "second"), host("10.0.0.3", std::nullopt, "y"),
          host("10.0.0.3", std::nullopt, "z")}},
        {"hosts that do not answer take no part",
         {host("10.0.0.1", std::nullopt, "a", Host::Status::dead), host("10.0.0.2")},
         {host("10.0.0.1", std::nullopt, "a"),
          host("10.0.0.2", std::nullopt, std::nullopt, Host::Status::dead)}},
        {"a MAC's text held as the address",
         {host("aa:bb:cc:dd:ee:05", std::nullopt, "n")},
         {host("10.0.0.5", "aa:bb:cc:dd:ee:05", "m")}},
        {"nothing on either side", {}, {}},
    };
    for (const auto& c : cases) {
        auto baseline = std::make_shared<ScanSnapshot>();
        baseline->createdAt = std::chrono::sys_seconds(std::chrono::seconds(1'790'000'000));
        baseline->hosts = c.before;
        const auto expected = SnapshotDiff::compute(c.now, *baseline);
        const auto diff = wholeDiffOf(c.now, baseline);
        ASSERT_TRUE(diff) << c.name;
        EXPECT_EQ(diff->changesByAnchor(), expected.changesByAnchor()) << c.name;
        EXPECT_EQ(diff->newCount(), expected.newCount()) << c.name;
        EXPECT_EQ(diff->modifiedCount(), expected.modifiedCount()) << c.name;
        EXPECT_EQ(diff->missingCount(), expected.missingCount()) << c.name;
        EXPECT_EQ(diff->baselineCreatedAt(), expected.baselineCreatedAt()) << c.name;
    }
}

TEST(ComparisonIndexWholeDiff, LeavesAnchorsOfOtherTextsToTheComparisonByTexts) {
    const auto baselineOf = [](std::vector<Host> hosts) {
        auto baseline = std::make_shared<ScanSnapshot>();
        baseline->hosts = std::move(hosts);
        return baseline;
    };
    EXPECT_FALSE(wholeDiffOf({host("010.0.0.1")}, baselineOf({host("10.0.0.1")})))
        << "an address written another way, now";
    EXPECT_FALSE(wholeDiffOf({host("10.0.0.1")}, baselineOf({host("printer")})))
        << "an anchor that is no address, in the baseline";
    EXPECT_TRUE(
        wholeDiffOf({host("10.0.0.1")},
                    baselineOf({host("printer", std::nullopt, std::nullopt, Host::Status::dead)})))
        << "one that does not answer takes no part";
}

} // namespace
} // namespace quarry
