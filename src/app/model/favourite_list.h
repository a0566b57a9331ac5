#pragma once

#include "core/model/persisted_store.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarry {

// The user's favourite ranges, in the order of their display titles. They live in the
// preferences the command line and other windows share: read when the store is given; each
// change is made to the list as stored at that moment, which this one then holds, so that
// favourites written elsewhere are kept.
class FavouriteList : public QObject {
    Q_OBJECT

public:
    explicit FavouriteList(QObject* parent = nullptr);

    // Takes the favourites `store` holds and writes every change there from now on. Without a
    // store there are none at first, and changes are kept in memory only.
    void useStore(std::shared_ptr<PreferencesStore> store);

    const std::vector<SavedRange>& ranges() const { return m_ranges; }
    // Whether the range field's text, trimmed of spaces and tabs, is a favourite.
    bool contains(const std::string& rangeInput) const;
    // Saves the range field's text (trimmed of spaces and tabs) as a favourite, or removes it.
    void toggle(const std::string& rangeInput);
    // Removes every favourite with exactly this text.
    void remove(const std::string& range);
    // Names the favourite with exactly this text; a blank or absent name removes the name.
    void rename(const std::string& range, const std::optional<std::string>& name);

signals:
    void changed();

private:
    // Applies the edit to the stored list (or, without a store, to this one) and tells when
    // the favourites held changed.
    void change(const PersistedStore::RangesEdit& edit);

    std::shared_ptr<PreferencesStore> m_store;
    std::vector<SavedRange> m_ranges;
};

} // namespace quarry
