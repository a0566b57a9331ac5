#pragma once

#include <string>
#include <vector>

namespace quarry {

// The keyboard-shortcuts reference, in the current language: what the menus and views bind on
// this platform (Ctrl for the command key, Alt, Shift), and the mouse gestures. Documentation
// only: nothing is bound from it.
struct ShortcutRow {
    std::string keys;
    std::string description;
};

struct ShortcutGroup {
    std::string title;
    std::vector<ShortcutRow> rows;
};

// Scan, devices, window; built anew at each call.
std::vector<ShortcutGroup> shortcutGroups();

} // namespace quarry
