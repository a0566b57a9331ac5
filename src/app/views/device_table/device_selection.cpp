#include "app/views/device_table/device_selection.h"

#include <algorithm>
#include <cstdlib>

namespace quarry::DeviceSelection {

namespace {

std::optional<std::size_t> rowOf(const std::vector<Uuid>& shown, const std::optional<Uuid>& id) {
    if (!id) {
        return std::nullopt;
    }
    const auto found = std::find(shown.begin(), shown.end(), *id);
    if (found == shown.end()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - shown.begin());
}

std::set<Uuid> rangeBetween(const std::vector<Uuid>& shown, std::size_t a, std::size_t b) {
    const auto [low, high] = std::minmax(a, b);
    return {shown.begin() + static_cast<std::ptrdiff_t>(low),
            shown.begin() + static_cast<std::ptrdiff_t>(high) + 1};
}

std::optional<std::size_t> lastSelectedRow(const State& state, const std::vector<Uuid>& shown) {
    for (std::size_t row = shown.size(); row-- > 0;) {
        if (state.selection.contains(shown[row])) {
            return row;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> farthestSelectedRow(const State& state, const std::vector<Uuid>& shown,
                                               std::size_t anchorRow) {
    std::optional<std::size_t> farthest;
    std::size_t distance = 0;
    for (std::size_t row = 0; row < shown.size(); ++row) {
        if (!state.selection.contains(shown[row])) {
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

ClickResult click(const State& state, const std::vector<Uuid>& shown, std::size_t row,
                  Modifiers modifiers, int clickCount) {
    const Uuid& id = shown.at(row);
    if (clickCount >= 2) {
        return {{{id}, id}, true};
    }
    if (modifiers.control) {
        State next = state;
        if (!next.selection.erase(id)) {
            next.selection.insert(id);
        }
        next.anchor = id;
        return {next, false};
    }
    if (modifiers.shift) {
        if (const auto anchorRow = rowOf(shown, state.anchor)) {
            return {{rangeBetween(shown, *anchorRow, row), state.anchor}, false};
        }
    }
    return {{{id}, id}, false};
}

std::optional<MoveResult> move(const State& state, const std::vector<Uuid>& shown, int step,
                               bool extend) {
    if (shown.empty()) {
        return std::nullopt;
    }
    const auto anchorRow = extend ? rowOf(shown, state.anchor) : std::nullopt;
    const auto current =
        anchorRow ? farthestSelectedRow(state, shown, *anchorRow) : lastSelectedRow(state, shown);
    const std::size_t last = shown.size() - 1;
    std::size_t target;
    if (!current) {
        target = step > 0 ? 0 : last;
    } else if (step < 0) {
        target = *current == 0 ? 0 : *current - 1;
    } else {
        target = std::min(*current + 1, last);
    }
    if (anchorRow) {
        return MoveResult{{rangeBetween(shown, *anchorRow, target), state.anchor}, target};
    }
    return MoveResult{{{shown[target]}, shown[target]}, target};
}

State cleared(const State& state) {
    return {{}, state.anchor};
}

} // namespace quarry::DeviceSelection
