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
    change([&](std::vector<SavedRange>& ranges) {
        return FavouriteRanges::toggle(ranges, rangeInput);
    });
}

void FavouriteList::remove(const std::string& range) {
    change([&](std::vector<SavedRange>& ranges) {
        FavouriteRanges::remove(ranges, range);
        return true;
    });
}

void FavouriteList::rename(const std::string& range, const std::optional<std::string>& name) {
    change([&](std::vector<SavedRange>& ranges) {
        return FavouriteRanges::rename(ranges, range, name);
    });
}

void FavouriteList::change(const PersistedStore::RangesEdit& edit) {
    // The stored list is put in title order before the edit, as when it is first read.
    const auto sortedEdit = [&edit](std::vector<SavedRange>& ranges) {
        FavouriteRanges::sort(ranges);
        return edit(ranges);
    };
    bool edited = false;
    if (m_store) {
        auto stored = PersistedStore::updateRanges(*m_store, [&](std::vector<SavedRange>& ranges) {
            edited = sortedEdit(ranges);
            return edited;
        });
        FavouriteRanges::sort(stored);
        edited = edited || stored != m_ranges;
        m_ranges = std::move(stored);
    } else {
        edited = sortedEdit(m_ranges);
    }
    if (edited) {
        emit changed();
    }
}

} // namespace quarry
