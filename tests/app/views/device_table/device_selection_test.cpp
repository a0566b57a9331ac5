#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/views/device_table/device_selection.h"

namespace quarry {
namespace {

using namespace DeviceSelection;

// Gestures on a list of ten rows; rows are named by their place in the list, which shows the
// hosts of the host list in another order, and `hidden` is the id of a host at `hiddenPosition`
// that the filters hide.
class DeviceSelectionTest : public ::testing::Test {
protected:
    DeviceSelectionTest() {
        for (std::size_t i = 0; i < 10; ++i) {
            ids.push_back(Uuid::random());
            positions.push_back(9 - i);
        }
    }

    struct Gesture {
        enum Kind {
            click,
            ctrlClick,
            shiftClick,
            doubleClick,
            up,
            down,
            shiftUp,
            shiftDown,
            escape
        };
        Kind kind;
        std::size_t row = 0;
    };

    SelectedPositions rows(std::initializer_list<std::size_t> rows) const {
        SelectedPositions selected;
        for (const auto row : rows) {
            selected.insert(positions[row]);
        }
        return selected;
    }

    State run(State state, const std::vector<Gesture>& gestures, bool* inspector = nullptr) {
        for (const auto& g : gestures) {
            switch (g.kind) {
            case Gesture::click:
            case Gesture::ctrlClick:
            case Gesture::shiftClick:
            case Gesture::doubleClick: {
                const auto result =
                    click(state, shown, g.row,
                          {g.kind == Gesture::ctrlClick, g.kind == Gesture::shiftClick},
                          g.kind == Gesture::doubleClick ? 2 : 1);
                state = result.state;
                if (inspector) {
                    *inspector = *inspector || result.showInspector;
                }
                break;
            }
            case Gesture::escape:
                state = cleared(state);
                break;
            default: {
                const bool upward = g.kind == Gesture::up || g.kind == Gesture::shiftUp;
                const bool extend = g.kind == Gesture::shiftUp || g.kind == Gesture::shiftDown;
                const auto moved = move(state, shown, upward ? -1 : 1, extend);
                EXPECT_TRUE(moved.has_value());
                state = moved->state;
            }
            }
        }
        return state;
    }

    std::vector<Uuid> ids;
    std::vector<std::size_t> positions;
    const Shown shown{ids, positions};
    Uuid hidden = Uuid::random();
    static constexpr std::size_t hiddenPosition = 10;
};

TEST_F(DeviceSelectionTest, GesturesGiveTheExpectedSelectionAndAnchor) {
    using G = Gesture;
    const struct {
        const char* name;
        std::vector<G> gestures;
        std::set<std::size_t> selected;
        std::size_t anchor;
    } cases[] = {
        {"plain click", {{G::click, 4}}, {4}, 4},
        {"shift range, then back past the anchor",
         {{G::click, 3}, {G::shiftClick, 7}, {G::shiftClick, 1}},
         {1, 2, 3},
         3},
        {"shift without anchor acts as a click", {{G::shiftClick, 5}}, {5}, 5},
        {"ctrl toggles and anchors", {{G::click, 2}, {G::ctrlClick, 5}}, {2, 5}, 5},
        {"ctrl off a selected row still anchors it",
         {{G::click, 2}, {G::ctrlClick, 5}, {G::ctrlClick, 5}, {G::shiftClick, 7}},
         {5, 6, 7},
         5},
        {"double click keeps only its row",
         {{G::click, 1}, {G::ctrlClick, 3}, {G::doubleClick, 6}},
         {6},
         6},
        {"down after ctrl picks steps from the last selected",
         {{G::click, 2}, {G::ctrlClick, 5}, {G::down}},
         {6},
         6},
        {"down with nothing selected takes the first row", {{G::down}}, {0}, 0},
        {"up with nothing selected takes the last row", {{G::up}}, {9}, 9},
        {"down on the last row stays", {{G::click, 9}, {G::down}}, {9}, 9},
        {"up on the first row stays", {{G::click, 0}, {G::up}}, {0}, 0},
        {"shift down grows the range from the anchor",
         {{G::click, 3}, {G::shiftDown}, {G::shiftDown}},
         {3, 4, 5},
         3},
        {"shift up shrinks it again",
         {{G::click, 3}, {G::shiftClick, 6}, {G::shiftUp}},
         {3, 4, 5},
         3},
        {"shift up past the anchor turns the range over",
         {{G::click, 3}, {G::shiftDown}, {G::shiftUp}, {G::shiftUp}},
         {2, 3},
         3},
        {"escape clears but keeps the anchor",
         {{G::click, 3}, {G::escape}, {G::shiftClick, 5}},
         {3, 4, 5},
         3},
    };
    for (const auto& c : cases) {
        const State state = run({}, c.gestures);
        SelectedPositions expected;
        for (const auto row : c.selected) {
            expected.insert(positions[row]);
        }
        EXPECT_EQ(state.selection.positions(), expected.positions()) << c.name;
        EXPECT_EQ(state.anchor, ids[c.anchor]) << c.name;
    }
}

TEST_F(DeviceSelectionTest, OnlyTheSecondClickOfADoubleClickAsksForTheInspector) {
    bool inspector = false;
    run({}, {{Gesture::click, 2}, {Gesture::ctrlClick, 4}}, &inspector);
    EXPECT_FALSE(inspector);
    run({}, {{Gesture::doubleClick, 2}}, &inspector);
    EXPECT_TRUE(inspector);
}

TEST_F(DeviceSelectionTest, HiddenSelectedHostsGoWithRangesAndEscapeButStayWithCtrl) {
    State start{{hiddenPosition, positions[2]}, ids[2]};
    EXPECT_EQ(run(start, {{Gesture::ctrlClick, 4}}).selection,
              (SelectedPositions{hiddenPosition, positions[2], positions[4]}));
    EXPECT_EQ(run(start, {{Gesture::shiftClick, 3}}).selection, rows({2, 3}));
    EXPECT_TRUE(run(start, {{Gesture::escape}}).selection.empty());
}

TEST_F(DeviceSelectionTest, AnAnchorThatLeftTheListCountsAsAbsent) {
    const State start{{positions[1]}, hidden};
    const auto clicked = click(start, shown, 6, {false, true}, 1).state;
    EXPECT_EQ(clicked.selection, rows({6}));
    EXPECT_EQ(clicked.anchor, ids[6]);
    const auto moved = move(start, shown, 1, true);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->state.selection, rows({2}));
    EXPECT_EQ(moved->targetRow, 2u);
}

TEST_F(DeviceSelectionTest, ArrowsOnAnEmptyListAreNotHandled) {
    const std::vector<Uuid> noIds;
    const std::vector<std::size_t> noPositions;
    EXPECT_FALSE(move({}, {noIds, noPositions}, 1, false));
    EXPECT_FALSE(move({{hiddenPosition}, hidden}, {noIds, noPositions}, -1, true));
}

} // namespace
} // namespace quarry
