#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/persisted_store.h"

namespace quarry {

// The edits of the favourite ranges. The list stays in the order of display titles (the name
// when present and not empty, else the range text), case ignored, in the current language;
// equal titles keep their order. Range texts are compared exactly, and each is held once:
// another writer may have stored one twice, and each edit keeps only its first copy. Saving is
// the caller's.
namespace FavouriteRanges {

// Whether the range field's text, trimmed of spaces and tabs, is a favourite.
bool contains(const std::vector<SavedRange>& ranges, std::string_view rangeInput);

// Saves the range field's text (trimmed of spaces and tabs) as a favourite without a name
// unless one has that text, or, not `saved`, removes every favourite with that text.
// Returns false when it changed nothing: a blank text, or the list already as asked.
bool setSaved(std::vector<SavedRange>& ranges, std::string_view rangeInput, bool saved);

// Removes every favourite whose text is exactly `range`.
void remove(std::vector<SavedRange>& ranges, std::string_view range);

// Names the favourite whose text is exactly `range`; a blank or absent name removes its
// name. Returns false when it changed nothing: there is no such favourite.
bool rename(std::vector<SavedRange>& ranges, std::string_view range,
            const std::optional<std::string>& name);

void sort(std::vector<SavedRange>& ranges);

// A list as read, put as it is held: each text once (its first copy), then sorted.
void order(std::vector<SavedRange>& ranges);

} // namespace FavouriteRanges
} // namespace quarry
