#pragma once

#include "core/model/mac_address.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>

namespace quarry {

struct Host;
class PreferencesStore;

// The labels the user gives devices. They live in the preferences the command line shares: read
// when the store is given, written back whole to that store after every change.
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
    void save();

    std::shared_ptr<PreferencesStore> m_store;
    LabelTable m_table;
};

} // namespace quarry
