#include "app/model/stored/favourite_ranges.h"

#include <QCollator>
#include <QString>

#include <algorithm>
#include <string>
#include <unordered_set>

#include "app/model/text/text_collation.h"
#include "core/text/unicode_text.h"

namespace quarry::FavouriteRanges {
namespace {

auto findRange(std::vector<SavedRange>& ranges, std::string_view range) {
    return std::find_if(ranges.begin(), ranges.end(),
                        [range](const SavedRange& saved) { return saved.range == range; });
}

// Drops every copy of a text after its first; returns whether it dropped any.
bool keepEachOnce(std::vector<SavedRange>& ranges) {
    // Copies: remove_if moves the texts it keeps.
    std::unordered_set<std::string> seen;
    const auto dropped =
        std::remove_if(ranges.begin(), ranges.end(), [&seen](const SavedRange& saved) {
            return !seen.insert(saved.range).second;
        });
    const bool any = dropped != ranges.end();
    ranges.erase(dropped, ranges.end());
    return any;
}

} // namespace

bool contains(const std::vector<SavedRange>& ranges, std::string_view rangeInput) {
    const auto trimmed = text::trimSpacesAndTabs(rangeInput);
    return !trimmed.empty() &&
           std::any_of(ranges.begin(), ranges.end(),
                       [trimmed](const SavedRange& saved) { return saved.range == trimmed; });
}

bool setSaved(std::vector<SavedRange>& ranges, std::string_view rangeInput, bool saved) {
    const auto trimmed = text::trimSpacesAndTabs(rangeInput);
    if (trimmed.empty()) {
        return false;
    }
    const bool dropped = keepEachOnce(ranges);
    const auto found = findRange(ranges, trimmed);
    if ((found != ranges.end()) == saved) {
        return dropped;
    }
    if (saved) {
        ranges.push_back({std::string(trimmed), std::nullopt});
        sort(ranges);
    } else {
        ranges.erase(found);
    }
    return true;
}

void remove(std::vector<SavedRange>& ranges, std::string_view range) {
    keepEachOnce(ranges);
    std::erase_if(ranges, [range](const SavedRange& saved) { return saved.range == range; });
}

bool rename(std::vector<SavedRange>& ranges, std::string_view range,
            const std::optional<std::string>& name) {
    const bool dropped = keepEachOnce(ranges);
    const auto found = findRange(ranges, range);
    if (found == ranges.end()) {
        return dropped;
    }
    const std::string_view trimmed = name ? text::trimWhitespace(*name) : std::string_view();
    found->name = trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
    sort(ranges);
    return true;
}

void sort(std::vector<SavedRange>& ranges) {
    const QCollator collator = TextCollation::caseInsensitiveOrder();
    std::stable_sort(ranges.begin(), ranges.end(),
                     [&collator](const SavedRange& a, const SavedRange& b) {
                         return collator.compare(QString::fromStdString(a.displayTitle()),
                                                 QString::fromStdString(b.displayTitle())) < 0;
                     });
}

void order(std::vector<SavedRange>& ranges) {
    keepEachOnce(ranges);
    sort(ranges);
}

} // namespace quarry::FavouriteRanges
