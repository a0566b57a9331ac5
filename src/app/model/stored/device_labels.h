#pragma once

#include "app/model/stored/stored_collection.h"
#include "core/model/host.h"
#include "core/model/mac_address.h"
#include "core/model/persisted_store.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>

namespace quarry {

struct Host;
class PreferencesStore;

// The labels the user gives devices. They live in the preferences the command line and other
// windows share (StoredCollection): read when the store is given and when it took what another
// process wrote; each change is made to the table as stored at that moment.
class DeviceLabels : public QObject {
    Q_OBJECT

public:
    explicit DeviceLabels(QObject* parent = nullptr);

    // Takes the labels `store` holds and writes every change there from now on. Without a
    // store there are none at first, and changes are kept in memory only.
    void useStore(std::shared_ptr<PreferencesStore> store);
    // Takes the labels the store holds now, after it read what another process wrote.
    void followStore();

    const LabelTable& table() const { return m_table.value(); }
    // The host's label, found under its MAC in any written form, else under its address.
    std::optional<std::string> label(const Host& host) const;
    // Sets, replaces or clears (nothing or a blank text) the label of the device.
    void set(const std::optional<std::string>& text, const Host& host);
    // Adds the labels of `other` that the user does not have, and saves only when it brings
    // some. Returns the number not taken: too long, or too many (HostLabels::mergeMissing).
    int mergeMissing(const LabelTable& other);

    // While changed() is told: the host whose label alone was edited in the table held, in
    // place (HostLabels::set); nothing when the table may have changed otherwise.
    const Host* editedAlone() const { return m_editedAlone ? &*m_editedAlone : nullptr; }

signals:
    void changed();

private:
    void tellWhen(bool differs);
    // After the table was replaced or merged into, not after an edit of one label.
    void noteOtherForms();

    std::optional<Host> m_editedAlone;
    // Whether the table held may have a MAC under another key than its canonical one: an edit
    // then reads every key that may be one, else only the canonical key.
    bool m_otherForms = false;

    StoredCollection<LabelTable> m_table{{&PersistedStore::loadLabels,
                                          &PersistedStore::updateLabels,
                                          &PersistedStore::changeLabelsLater}};
};

} // namespace quarry
