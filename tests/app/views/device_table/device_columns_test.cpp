#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "app/views/device_table/device_column.h"
#include "app/views/device_table/device_column_layout.h"
#include "columns_without.h"

namespace quarry {
namespace {

using C = DeviceColumn;

TEST(DeviceColumns, WidthChoosesTheColumns) {
    const std::vector<C> all = columnsWithout({});
    const std::vector<C> noMac = columnsWithout({C::mac});
    const std::vector<C> narrow = columnsWithout({C::mac, C::vendor});
    const struct {
        double width;
        std::vector<C> expected;
    } cases[] = {
        {1400, all},     {900, all},
        {899.5, noMac},  {740, noMac},
        {739.9, narrow}, {0, narrow},
        {-5, narrow},    {std::numeric_limits<double>::quiet_NaN(), narrow},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(visibleColumns(c.width), c.expected) << c.width;
    }
}

TEST(DeviceColumns, StatusHasNoTitleNorSortKeyAndServicesSortByPorts) {
    EXPECT_EQ(columnTitle(C::status), "");
    EXPECT_EQ(columnSortKey(C::status), std::nullopt);
    EXPECT_EQ(columnSortKey(C::services), SortKey::ports);
    EXPECT_EQ(columnSortKey(C::latency), SortKey::latency);
}

TEST(DeviceColumnLayout, FixedCellsTakeTheirWidthPlusPaddingAndFlexibleOnesShareTheRest) {
    const auto columns = visibleColumns(1000);
    const auto frames = layoutColumns(columns, 1000);
    ASSERT_EQ(frames.size(), kDeviceColumns.size());
    EXPECT_EQ(frames[0].x, 10);
    EXPECT_EQ(frames[0].width, 46); // status: no padding
    EXPECT_EQ(frames[0].contentX, 10);
    EXPECT_EQ(frames[1].width, 118 + 12);
    EXPECT_EQ(frames[1].contentX, frames[1].x + 6);
    // Fixed: 46 + 130 + 172 + 142 + 74 = 564; padding of the flexible ones 24; insets 24.
    const double flexible = (1000 - 24 - 564 - 24) / 2.0;
    EXPECT_EQ(frames[2].contentWidth, flexible);
    EXPECT_EQ(frames[5].contentWidth, flexible);
    // Cells touch, and the last ends 14 points before the edge.
    for (std::size_t i = 1; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i].x, frames[i - 1].x + frames[i - 1].width);
    }
    EXPECT_EQ(frames.back().x + frames.back().width, 1000 - 14);
}

TEST(DeviceColumnLayout, FlexibleColumnsNeverGoBelowZero) {
    const auto frames = layoutColumns(visibleColumns(0), 200);
    EXPECT_EQ(frames[2].contentWidth, 0);
    EXPECT_EQ(frames[3].contentWidth, 0);
}

} // namespace
} // namespace quarry
