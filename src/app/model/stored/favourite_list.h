#pragma once

#include "app/model/stored/stored_collection.h"
#include "core/model/persisted_store.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quarry {

// The user's favourite ranges, in the order of their display titles. They live in the
// preferences the command line and other windows share (StoredCollection): read when the store
// is given and when it took what another process wrote; each change is made to the list as
// stored at that moment.
class FavouriteList : public QObject {
    Q_OBJECT

public:
    explicit FavouriteList(QObject* parent = nullptr);

    // Takes the favourites `store` holds and writes every change there from now on. Without a
    // store there are none at first, and changes are kept in memory only.
    void useStore(std::shared_ptr<PreferencesStore> store);
    // Takes the favourites the store holds now, after it read what another process wrote.
    void followStore();

    const std::vector<SavedRange>& ranges() const { return m_ranges.value(); }
    // Whether the range field's text, trimmed of spaces and tabs, is a favourite.
    bool contains(const std::string& rangeInput) const;
    // Saves the range field's text (trimmed of spaces and tabs) as a favourite when this list
    // does not hold it, else removes it: what the star showed is done, whatever another
    // window stored since.
    void toggle(const std::string& rangeInput);
    // Removes every favourite with exactly this text.
    void remove(const std::string& range);
    // Names the favourite with exactly this text; a blank or absent name removes the name.
    void rename(const std::string& range, const std::optional<std::string>& name);

signals:
    void changed();

private:
    void tellWhen(bool differs);

    // Kept in title order, also as read.
    StoredCollection<std::vector<SavedRange>> m_ranges;
};

} // namespace quarry
