#pragma once

#include "core/model/persisted_store.h"

#include <QObject>

#include <optional>
#include <string>
#include <vector>

namespace quarry {

// The user's favourite ranges, in the order of their display titles. They live in the
// preferences the command line shares: read when made, written back whole after every change.
class FavouriteList : public QObject {
    Q_OBJECT

public:
    explicit FavouriteList(QObject* parent = nullptr);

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
    void save();

    std::vector<SavedRange> m_ranges;
};

} // namespace quarry
