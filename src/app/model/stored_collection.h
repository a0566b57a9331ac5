#pragma once

#include "core/model/preferences_store.h"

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
template <typename Value> class StoredCollection {
public:
    // Edits a collection in place; returns false when it left it as it was, which then
    // writes nothing.
    using Edit = std::function<bool(Value&)>;
    struct Access {
        Value (*load)(const PreferencesStore&);
        // Applies the edit to the stored collection, under the store's lock, and returns it.
        Value (*update)(PreferencesStore&, const Edit&);
        // Puts a collection as read in the order it is held in; nothing: as read.
        void (*order)(Value&) = nullptr;
    };

    explicit StoredCollection(Access access) : m_access(access) {}

    const Value& value() const { return m_value; }

    bool useStore(std::shared_ptr<PreferencesStore> store) {
        m_store = std::move(store);
        return reload();
    }

    // Takes what the store holds now.
    bool reload() {
        Value stored = m_store ? m_access.load(*m_store) : Value{};
        ordered(stored);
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
        bool edited = false;
        Value stored = m_access.update(*m_store, [&](Value& value) {
            edited = orderedEdit(value);
            return edited;
        });
        ordered(stored);
        edited = edited || stored != m_value;
        m_value = std::move(stored);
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
};

} // namespace quarry
