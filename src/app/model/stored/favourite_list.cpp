#include "app/model/stored/favourite_list.h"

#include "app/model/stored/favourite_ranges.h"

namespace quarry {

FavouriteList::FavouriteList(QObject* parent)
    : QObject(parent), m_ranges({&PersistedStore::loadRanges, &PersistedStore::updateRanges,
                                 &PersistedStore::changeRangesLater, &FavouriteRanges::order}) {}

void FavouriteList::useStore(std::shared_ptr<PreferencesStore> store) {
    tellWhen(m_ranges.useStore(std::move(store)));
}

void FavouriteList::followStore() {
    tellWhen(m_ranges.reload());
}

bool FavouriteList::contains(const std::string& rangeInput) const {
    return FavouriteRanges::contains(ranges(), rangeInput);
}

void FavouriteList::toggle(const std::string& rangeInput) {
    const bool save = !contains(rangeInput);
    // Edits own what they use: a store that writes on a worker makes them there too.
    tellWhen(m_ranges.change([rangeInput, save](std::vector<SavedRange>& ranges) {
        return FavouriteRanges::setSaved(ranges, rangeInput, save);
    }));
}

void FavouriteList::remove(const std::string& range) {
    tellWhen(m_ranges.change([range](std::vector<SavedRange>& ranges) {
        FavouriteRanges::remove(ranges, range);
        return true;
    }));
}

void FavouriteList::rename(const std::string& range, const std::optional<std::string>& name) {
    tellWhen(m_ranges.change([range, name](std::vector<SavedRange>& ranges) {
        return FavouriteRanges::rename(ranges, range, name);
    }));
}

void FavouriteList::tellWhen(bool differs) {
    if (differs) {
        emit changed();
    }
}

} // namespace quarry
