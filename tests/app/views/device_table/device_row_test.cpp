#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/views/device_table/device_row.h"
#include "support/language_guard.h"

namespace quarry {
namespace {

Host hostWith(Host::Status status, std::optional<Host::Discovery> discovery) {
    Host host;
    host.ip = "10.0.0.1";
    host.status = status;
    host.discoveredBy = discovery;
    return host;
}

TEST(DeviceRow, LatencyTintByThreshold) {
    const struct {
        std::optional<double> rtt;
        ThemeColor tint;
    } cases[] = {
        {std::nullopt, Theme::textFaint},
        {0.0, Theme::alive},
        {4.99, Theme::alive},
        {5.0, Theme::textDim},
        {49.99, Theme::textDim},
        {50.0, Theme::accent},
        {std::numeric_limits<double>::quiet_NaN(), Theme::accent},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceRow::latencyTint(c.rtt), c.tint) << c.rtt.value_or(-1);
    }
}

TEST(DeviceRow, VendorFallbackTakesTheFirstRuleThatApplies) {
    LanguageGuard english(AppLanguage::en);
    const struct {
        std::optional<std::string> mac;
        std::optional<VendorStatus> status;
        const char* expected;
    } cases[] = {
        {"02:11:22:33:44:55", VendorStatus::notFound, "Private address"},
        {"00:11:22:33:44:55", VendorStatus::notFound, "Unknown vendor"},
        {std::nullopt, VendorStatus::localAddress, "Private address"},
        {std::nullopt, VendorStatus::queryFailed, "—"},
        {"00:11:22:33:44:55", std::nullopt, "—"},
    };
    for (const auto& c : cases) {
        Host host = hostWith(Host::Status::alive, std::nullopt);
        host.mac = c.mac;
        host.vendorStatus = c.status;
        EXPECT_EQ(DeviceRow::vendorFallback(host), c.expected) << c.mac.value_or("no MAC");
    }
}

TEST(DeviceRow, HighlightMarksTheFirstMatchIgnoringCase) {
    using R = DeviceRow::Range;
    EXPECT_EQ(DeviceRow::highlight("Box box", "box"), (R{0, 3}));
    EXPECT_EQ(DeviceRow::highlight("my BOX", "box"), (R{3, 3}));
    EXPECT_EQ(DeviceRow::highlight("Éric", "éR"), (R{0, 2}));
    EXPECT_EQ(DeviceRow::highlight("printer", ""), std::nullopt);
    EXPECT_EQ(DeviceRow::highlight("printer", "nas"), std::nullopt);
    EXPECT_EQ(DeviceRow::highlight("a b", " "), (R{1, 1}));
}

} // namespace
} // namespace quarry
