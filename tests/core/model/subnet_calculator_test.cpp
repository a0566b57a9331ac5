#include "core/model/subnet_calculator.h"

#include <gtest/gtest.h>

namespace quarry {
namespace {

TEST(SubnetCalculator, SummarisesBlocks) {
    using S = SubnetCalculator::Summary;
    struct Case {
        const char* text;
        S expected;
    };
    const Case cases[] = {
        {"10.1.2.3/26", S{"10.1.2.3/26", 26, "10.1.2.0", "10.1.2.63", "10.1.2.1", "10.1.2.62", 62,
                          "255.255.255.192", "0.0.0.63"}},
        {"192.168.1.5/32", S{"192.168.1.5/32", 32, "192.168.1.5", "192.168.1.5", "192.168.1.5",
                             "192.168.1.5", 1, "255.255.255.255", "0.0.0.0"}},
        {"192.168.1.4/31", S{"192.168.1.4/31", 31, "192.168.1.4", "192.168.1.5", "192.168.1.4",
                             "192.168.1.5", 2, "255.255.255.254", "0.0.0.1"}},
        {"0.0.0.0/0", S{"0.0.0.0/0", 0, "0.0.0.0", "255.255.255.255", "0.0.0.1", "255.255.255.254",
                        4'294'967'294, "0.0.0.0", "255.255.255.255"}},
        {" \t10.0.0.9/+030 ", S{"10.0.0.9/+030", 30, "10.0.0.8", "10.0.0.11", "10.0.0.9",
                                "10.0.0.10", 2, "255.255.255.252", "0.0.0.3"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SubnetCalculator::summarize(c.text), c.expected) << c.text;
    }
    for (const char* bad : {"10.0.0.0 /24", "10.0.0.0/ 24", "10.0.0.0/33", "10.0.0.0/", "10.0.0.0",
                            "1.2.3.4.5/24", "", "/", "10.0.0.0/-8"}) {
        EXPECT_EQ(SubnetCalculator::summarize(bad), std::nullopt) << bad;
    }
}

} // namespace
} // namespace quarry
