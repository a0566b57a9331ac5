#include "app/views/flow_layout.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarry {
namespace {

struct FlowCase {
    std::string name;
    std::vector<QSize> items;
    std::optional<int> width;
    QSize size;
    std::vector<QPoint> places;
};

TEST(FlowLayoutGeometry, WrapsLikeWords) {
    const std::vector<FlowCase> cases{
        {"nothing", {}, 250, {250, 0}, {}},
        {"nothing, no width", {}, std::nullopt, {300, 0}, {}},
        {"too wide stays first", {{400, 20}, {50, 20}}, 300, {300, 45}, {{0, 0}, {0, 25}}},
        {"third wraps",
         {{100, 20}, {100, 20}, {100, 20}},
         300,
         {300, 45},
         {{0, 0}, {105, 0}, {0, 25}}},
        {"exact fit stays",
         {{100, 20}, {100, 20}, {90, 20}},
         300,
         {300, 20},
         {{0, 0}, {105, 0}, {210, 0}}},
        {"unspecified width is 300",
         {{150, 10}, {150, 10}},
         std::nullopt,
         {300, 25},
         {{0, 0}, {0, 15}}},
        {"row as tall as its tallest",
         {{100, 10}, {100, 30}, {200, 12}},
         300,
         {300, 47},
         {{0, 0}, {105, 0}, {0, 35}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FlowLayout::fittingSize(c.items, c.width, 5), c.size) << c.name;
        const std::vector<QRect> places =
            FlowLayout::placements(c.items, QRect(0, 0, c.width.value_or(300), 100), 5);
        ASSERT_EQ(places.size(), c.places.size()) << c.name;
        for (std::size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i].topLeft(), c.places[i]) << c.name << " item " << i;
            EXPECT_EQ(places[i].size(), c.items[i]) << c.name << " item " << i;
        }
    }
}

TEST(FlowLayoutGeometry, PlacesFromTheBoundsOrigin) {
    const auto places = FlowLayout::placements({{100, 20}, {100, 20}}, QRect(10, 7, 150, 50), 5);
    EXPECT_EQ(places[0].topLeft(), QPoint(10, 7));
    EXPECT_EQ(places[1].topLeft(), QPoint(10, 32));
}

TEST(FlowLayoutGeometry, CentresEachRowOnItsOwn) {
    const auto places = FlowLayout::placements({{100, 20}, {100, 20}, {60, 20}},
                                               QRect(10, 0, 250, 50), 5, /*centred=*/true);
    // First row 205 wide in 250: 22 on the left; the second, 60 wide: 95.
    EXPECT_EQ(places[0].topLeft(), QPoint(32, 0));
    EXPECT_EQ(places[1].topLeft(), QPoint(137, 0));
    EXPECT_EQ(places[2].topLeft(), QPoint(105, 25));
}

class FixedWidget : public QWidget {
public:
    explicit FixedWidget(QSize hint) : m_hint(hint) {}
    QSize sizeHint() const override { return m_hint; }

private:
    QSize m_hint;
};

TEST(FlowLayoutWidgets, LaysOutRealWidgetsAndSkipsHiddenOnes) {
    QWidget container;
    auto* flow = new FlowLayout(&container, 5);
    std::vector<QWidget*> widgets;
    for (int i = 0; i < 4; ++i) {
        auto* widget = new FixedWidget(QSize(100, 20));
        flow->addWidget(widget);
        widgets.push_back(widget);
    }
    widgets[1]->hide();
    EXPECT_TRUE(flow->hasHeightForWidth());
    EXPECT_EQ(flow->heightForWidth(300), 45);
    container.resize(300, flow->heightForWidth(300));
    container.show();
    flow->activate();
    EXPECT_EQ(widgets[0]->geometry(), QRect(0, 0, 100, 20));
    EXPECT_EQ(widgets[2]->geometry(), QRect(105, 0, 100, 20));
    EXPECT_EQ(widgets[3]->geometry(), QRect(0, 25, 100, 20));
}

// An item wider than the layout takes its width when it may shrink, and overflows when not.
TEST(FlowLayoutWidgets, AShrinkableItemTakesTheLayoutsWidth) {
    QWidget container;
    auto* flow = new FlowLayout(&container, 5);
    auto* shrinkable = new FixedWidget(QSize(400, 20));
    shrinkable->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    shrinkable->setMinimumSize(40, 20);
    auto* fixed = new FixedWidget(QSize(400, 20));
    fixed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    flow->addWidget(shrinkable);
    flow->addWidget(fixed);
    container.resize(300, flow->heightForWidth(300));
    container.show();
    flow->activate();
    EXPECT_EQ(shrinkable->geometry(), QRect(0, 0, 300, 20));
    EXPECT_EQ(fixed->geometry(), QRect(0, 25, 400, 20));
}

} // namespace
} // namespace quarry
