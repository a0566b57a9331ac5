#include "app/model/favourite_list.h"

#include "app/model/favourite_ranges.h"

namespace quarry {

FavouriteList::FavouriteList(QObject* parent) : QObject(parent) {}

void FavouriteList::useStore(std::shared_ptr<PreferencesStore> store) {
    m_store = std::move(store);
    auto ranges = m_store ? PersistedStore::loadRanges(*m_store) : std::vector<SavedRange>{};
    FavouriteRanges::sort(ranges);
    if (ranges != m_ranges) {
        m_ranges = std::move(ranges);
        emit changed();
    }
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
    if (m_store) {
        PersistedStore::saveRanges(*m_store, m_ranges);
    }
    emit changed();
}

} // namespace quarry
