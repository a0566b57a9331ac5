#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

#include "app/views/device_table/device_column.h"
#include "app/views/device_table/device_column_layout.h"
#include "columns_without.h"

namespace quarry {
namespace {

using C = DeviceColumn;

// At each width a column's traits name, it comes in, and just below it goes; above every such
// width all show, and below them (or at a width that is not a number) only those without one.
TEST(DeviceColumns, WidthChoosesTheColumns) {
    std::vector<double> widths{0, -5, std::numeric_limits<double>::quiet_NaN(), 100000};
    for (const auto& traits : kDeviceColumnTraits) {
        if (traits.shownFrom) {
            widths.push_back(*traits.shownFrom);
            widths.push_back(std::nextafter(*traits.shownFrom, 0.0));
        }
    }
    bool someHidden = false;
    for (const double width : widths) {
        std::vector<C> hidden;
        for (const auto& traits : kDeviceColumnTraits) {
            if (traits.shownFrom && !(width >= *traits.shownFrom)) {
                hidden.push_back(traits.column);
            }
        }
        someHidden = someHidden || !hidden.empty();
        EXPECT_EQ(visibleColumns(width), columnsWithout(hidden)) << width;
    }
    EXPECT_TRUE(someHidden) << "no column hides: nothing here is tried";
    EXPECT_EQ(visibleColumns(100000), columnsWithout({}));
}

TEST(DeviceColumns, StatusHasNoTitleNorSortKeyAndServicesSortByPorts) {
    EXPECT_EQ(columnTitle(C::status), "");
    EXPECT_EQ(columnSortKey(C::status), std::nullopt);
    EXPECT_EQ(columnSortKey(C::services), SortKey::ports);
    EXPECT_EQ(columnSortKey(C::latency), SortKey::latency);
}

// Each fixed cell is its width plus 6 points each side (the status cell no padding), the
// flexible ones are alike, the cells touch, and they run from 10 points after the left edge to
// 14 before the right: together that leaves one layout, whatever the columns.
TEST(DeviceColumnLayout, FixedCellsTakeTheirWidthPlusPaddingAndFlexibleOnesShareTheRest) {
    for (const double tableWidth : {1000.0, 1400.0, 800.0}) {
        SCOPED_TRACE(tableWidth);
        const auto columns = visibleColumns(tableWidth);
        const auto frames = layoutColumns(columns, tableWidth);
        ASSERT_EQ(frames.size(), columns.size());
        std::optional<double> flexible;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            const DeviceCellFrame& frame = frames[i];
            EXPECT_EQ(frame.column, columns[i]);
            const double pad = frame.column == C::status ? 0 : kCellPadding;
            EXPECT_EQ(frame.contentX, frame.x + pad);
            EXPECT_EQ(frame.width, frame.contentWidth + 2 * pad);
            if (const auto width = columnWidth(frame.column)) {
                EXPECT_EQ(frame.contentWidth, *width);
            } else {
                EXPECT_GT(frame.contentWidth, 0);
                EXPECT_EQ(frame.contentWidth, flexible.value_or(frame.contentWidth));
                flexible = frame.contentWidth;
            }
            EXPECT_EQ(frame.x, i == 0 ? kTableLeadingInset : frames[i - 1].x + frames[i - 1].width);
        }
        EXPECT_TRUE(flexible) << "no flexible column: nothing shares the rest";
        EXPECT_EQ(frames.back().x + frames.back().width, tableWidth - kTableTrailingInset);
    }
}

TEST(DeviceColumnLayout, FlexibleColumnsNeverGoBelowZero) {
    const auto frames = layoutColumns(visibleColumns(0), 200);
    int flexible = 0;
    for (const DeviceCellFrame& frame : frames) {
        if (!columnWidth(frame.column)) {
            EXPECT_EQ(frame.contentWidth, 0) << columnIndex(frame.column);
            ++flexible;
        }
    }
    EXPECT_GT(flexible, 0);
}

} // namespace
} // namespace quarry
