#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <vector>

#include "app/model/hosts/selected_positions.h"
#include "core/model/uuid.h"

namespace quarry {

// How clicks and arrow keys change the device table's selection, as pure rules over the shown
// rows: each row's host id and its position in the host list, in display order. The selection
// is the controller's set of positions and may hold hidden hosts; the anchor is the fixed end of
// Shift ranges, kept by the table. An anchor that is not in the shown list counts as absent. A
// row whose position is kNoPosition (its host just went) is never selected.
namespace DeviceSelection {

inline constexpr std::size_t kNoPosition = std::numeric_limits<std::size_t>::max();

struct Shown {
    const std::vector<Uuid>& ids;
    const std::vector<std::size_t>& positions; // as many as ids
};

struct State {
    SelectedPositions selection;
    std::optional<Uuid> anchor;
    friend bool operator==(const State&, const State&) = default;
};

struct Modifiers {
    bool control = false; // toggles one row
    bool shift = false;   // ranges from the anchor
};

struct ClickResult {
    State state;
    // The second click of a double click asks for the inspector.
    bool showInspector = false;
};

// A primary click on the row at `row` of `shown`; `clickCount` 2 for the second click of a
// double click.
ClickResult click(const State& state, const Shown& shown, std::size_t row, Modifiers modifiers,
                  int clickCount);

struct MoveResult {
    State state;
    std::size_t targetRow = 0; // to scroll into view
};

// Up (step -1) or Down (+1), with Shift when `extend`; nothing when the list is empty (the key
// is not handled). Without Shift the step starts from the last selected row; with Shift and a
// usable anchor, from the selected row farthest from the anchor (the moving end of the range).
std::optional<MoveResult> move(const State& state, const Shown& shown, int step, bool extend);

// Escape: nothing selected, hidden hosts included; the anchor stays.
State cleared(const State& state);

} // namespace DeviceSelection

} // namespace quarry
