#include "app/model/favourite_list.h"

#include "app/model/favourite_ranges.h"

namespace quarry {

FavouriteList::FavouriteList(QObject* parent)
    : QObject(parent), m_ranges(PersistedStore::loadRanges()) {
    FavouriteRanges::sort(m_ranges);
}

bool FavouriteList::contains(const std::string& rangeInput) const {
    return FavouriteRanges::contains(m_ranges, rangeInput);
}

void FavouriteList::toggle(const std::string& rangeInput) {
    if (FavouriteRanges::toggle(m_ranges, rangeInput)) {
        save();
    }
}

void FavouriteList::remove(const std::string& range) {
    FavouriteRanges::remove(m_ranges, range);
    save();
}

void FavouriteList::rename(const std::string& range, const std::optional<std::string>& name) {
    if (FavouriteRanges::rename(m_ranges, range, name)) {
        save();
    }
}

void FavouriteList::save() {
    PersistedStore::saveRanges(m_ranges);
    emit changed();
}

} // namespace quarry
