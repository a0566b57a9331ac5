#include "app/model/device_labels.h"

#include "app/model/host_labels.h"
#include "core/model/host.h"
#include "core/model/persisted_store.h"

namespace quarry {

DeviceLabels::DeviceLabels(QObject* parent)
    : QObject(parent), m_table(PersistedStore::loadLabels()) {}

std::optional<std::string> DeviceLabels::label(const Host& host) const {
    return MACAddress::label(m_table, host.mac, host.ip);
}

void DeviceLabels::set(const std::optional<std::string>& text, const Host& host) {
    HostLabels::set(m_table, text, host);
    save();
}

int DeviceLabels::mergeMissing(const LabelTable& other) {
    // A document's labels never overwrite the user's own.
    const auto merged = HostLabels::mergeMissing(m_table, other);
    if (merged.added > 0) {
        save();
    }
    return merged.refused;
}

void DeviceLabels::save() {
    PersistedStore::saveLabels(m_table);
    emit changed();
}

} // namespace quarry
