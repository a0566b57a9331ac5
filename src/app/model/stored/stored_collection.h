#pragma once

#include "core/model/preferences_store.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <utility>

namespace quarry {

// A collection kept under one key of the preferences the command line and other windows share
// (the labels, the favourites). It is read when the store is given and again when the store
// took what another process wrote; each change is made to the collection as stored at that
// moment, which is then held, so that what was written elsewhere is kept. Without a store,
// changes are made to the collection held and kept in memory only. Every operation returns
// whether the collection held changed, for its owner to tell.
//
// With a store that writes on a worker, a change is made at once to the collection held and
// handed to the store, which makes it to the stored collection later: the edit must own what it
// uses, and give the same result when made again to a collection that has it already. Until the
// store's values show it, a reload makes it again to what it read.
template <typename Value> class StoredCollection {
public:
    // Edits a collection in place; returns false when it left it as it was, which then
    // writes nothing.
    using Edit = std::function<bool(Value&)>;
    struct Access {
        Value (*load)(const PreferencesStore&);
        // Applies the edit to the stored collection, under the store's lock, and returns it.
        Value (*update)(PreferencesStore&, const Edit&);
        // Hands the edit to a store that writes on a worker.
        void (*changeLater)(PreferencesStore&, const Edit&);
        // Puts a collection as read in the order it is held in; nothing: as read.
        void (*order)(Value&) = nullptr;
    };

    explicit StoredCollection(Access access) : m_access(access) {}

    const Value& value() const { return m_value; }
    // Whether change() edits the collection held in place; else it takes the stored one,
    // which may hold more changes.
    bool editsInPlace() const { return !m_store || m_store->writesInBackground(); }

    bool useStore(std::shared_ptr<PreferencesStore> store) {
        m_store = std::move(store);
        m_unshown.clear();
        return reload();
    }

    // Takes what the store holds now.
    bool reload() {
        // Read first: the values may show more edits by the time they are read, never fewer.
        const std::uint64_t shown = m_store ? m_store->changesShown() : 0;
        Value stored = m_store ? m_access.load(*m_store) : Value{};
        ordered(stored);
        while (!m_unshown.empty() && m_unshown.front().first <= shown) {
            m_unshown.pop_front();
        }
        for (const auto& [ticket, edit] : m_unshown) {
            ordered(stored);
            edit(stored);
        }
        if (stored == m_value) {
            return false;
        }
        m_value = std::move(stored);
        return true;
    }

    bool change(const Edit& edit) {
        const auto orderedEdit = [&](Value& value) {
            ordered(value);
            return edit(value);
        };
        if (!m_store) {
            return orderedEdit(m_value);
        }
        if (m_store->writesInBackground()) {
            const bool edited = orderedEdit(m_value);
            m_access.changeLater(*m_store, edit);
            m_unshown.emplace_back(m_store->changesGiven(), edit);
            return edited;
        }
        bool edited = false;
        Value stored = m_access.update(*m_store, [&](Value& value) {
            edited = orderedEdit(value);
            return edited;
        });
        ordered(stored);
        edited = edited || stored != m_value;
        if (edited) { // else what readers borrow of it stays where it is
            m_value = std::move(stored);
        }
        return edited;
    }

private:
    void ordered(Value& value) const {
        if (m_access.order) {
            m_access.order(value);
        }
    }

    Access m_access;
    std::shared_ptr<PreferencesStore> m_store;
    Value m_value{};
    // The edits handed to a store that writes on a worker which its values do not show yet,
    // each with its number among the store's later changes.
    std::deque<std::pair<std::uint64_t, Edit>> m_unshown;
};

} // namespace quarry
