#include "app/views/device_table/device_selection.h"

#include <algorithm>
#include <cstdlib>

namespace quarry::DeviceSelection {

namespace {

std::optional<std::size_t> rowOf(const Shown& shown, const std::optional<Uuid>& id) {
    if (!id) {
        return std::nullopt;
    }
    const auto found = std::find(shown.ids.begin(), shown.ids.end(), *id);
    if (found == shown.ids.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - shown.ids.begin());
}

bool isSelected(const State& state, const Shown& shown, std::size_t row) {
    return shown.positions[row] != kNoPosition && state.selection.contains(shown.positions[row]);
}

SelectedPositions rowsBetween(const Shown& shown, std::size_t a, std::size_t b) {
    const auto [low, high] = std::minmax(a, b);
    SelectedPositions rows;
    for (std::size_t row = low; row <= high; ++row) {
        if (shown.positions[row] != kNoPosition) {
            rows.insert(shown.positions[row]);
        }
    }
    return rows;
}

// The row alone, anchored there.
State only(const Shown& shown, std::size_t row) {
    return {rowsBetween(shown, row, row), shown.ids[row]};
}

std::optional<std::size_t> lastSelectedRow(const State& state, const Shown& shown) {
    for (std::size_t row = shown.ids.size(); row-- > 0;) {
        if (isSelected(state, shown, row)) {
            return row;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> farthestSelectedRow(const State& state, const Shown& shown,
                                               std::size_t anchorRow) {
    std::optional<std::size_t> farthest;
    std::size_t distance = 0;
    for (std::size_t row = 0; row < shown.ids.size(); ++row) {
        if (!isSelected(state, shown, row)) {
            continue;
        }
        const std::size_t d = row > anchorRow ? row - anchorRow : anchorRow - row;
        if (!farthest || d >= distance) {
            farthest = row;
            distance = d;
        }
    }
    return farthest;
}

} // namespace

ClickResult click(const State& state, const Shown& shown, std::size_t row, Modifiers modifiers,
                  int clickCount) {
    const Uuid& id = shown.ids.at(row);
    if (clickCount >= 2) {
        return {only(shown, row), true};
    }
    if (modifiers.control) {
        State next = state;
        const std::size_t position = shown.positions.at(row);
        if (position != kNoPosition && !next.selection.erase(position)) {
            next.selection.insert(position);
        }
        next.anchor = id;
        return {next, false};
    }
    if (modifiers.shift) {
        if (const auto anchorRow = rowOf(shown, state.anchor)) {
            return {{rowsBetween(shown, *anchorRow, row), state.anchor}, false};
        }
    }
    return {only(shown, row), false};
}

std::optional<MoveResult> move(const State& state, const Shown& shown, int step, bool extend) {
    if (shown.ids.empty()) {
        return std::nullopt;
    }
    const auto anchorRow = extend ? rowOf(shown, state.anchor) : std::nullopt;
    const auto current =
        anchorRow ? farthestSelectedRow(state, shown, *anchorRow) : lastSelectedRow(state, shown);
    const std::size_t last = shown.ids.size() - 1;
    std::size_t target;
    if (!current) {
        target = step > 0 ? 0 : last;
    } else if (step < 0) {
        target = *current == 0 ? 0 : *current - 1;
    } else {
        target = std::min(*current + 1, last);
    }
    if (anchorRow) {
        return MoveResult{{rowsBetween(shown, *anchorRow, target), state.anchor}, target};
    }
    return MoveResult{only(shown, target), target};
}

State cleared(const State& state) {
    return {{}, state.anchor};
}

} // namespace quarry::DeviceSelection
