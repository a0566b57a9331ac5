#pragma once

#include "core/model/mac_address.h"

#include <QObject>

#include <optional>
#include <string>

namespace quarry {

struct Host;

// The labels the user gives devices. They live in the preferences the command line shares: read
// when made, written back whole after every change.
class DeviceLabels : public QObject {
    Q_OBJECT

public:
    explicit DeviceLabels(QObject* parent = nullptr);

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

    LabelTable m_table;
};

} // namespace quarry
