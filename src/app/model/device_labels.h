#pragma once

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
// windows share: read when the store is given; each change is made to the table as stored at
// that moment, which this one then holds, so that labels written elsewhere are kept.
class DeviceLabels : public QObject {
    Q_OBJECT

public:
    explicit DeviceLabels(QObject* parent = nullptr);

    // Takes the labels `store` holds and writes every change there from now on. Without a
    // store there are none at first, and changes are kept in memory only.
    void useStore(std::shared_ptr<PreferencesStore> store);

    const LabelTable& table() const { return m_table; }
    // The host's label, found under its MAC in any written form, else under its address.
    std::optional<std::string> label(const Host& host) const;
    // Sets, replaces or clears (nothing or a blank text) the label of the device.
    void set(const std::optional<std::string>& text, const Host& host);
    // Adds the labels of `other` that the user does not have, and saves only when it brings
    // some. Returns the number not taken: too long, or too many (HostLabels::mergeMissing).
    int mergeMissing(const LabelTable& other);

signals:
    void changed();

private:
    // Applies the edit to the stored table (or, without a store, to this one) and tells when
    // the labels held changed.
    void change(const PersistedStore::LabelsEdit& edit);

    std::shared_ptr<PreferencesStore> m_store;
    LabelTable m_table;
};

} // namespace quarry
