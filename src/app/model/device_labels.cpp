#include "app/model/device_labels.h"

#include "app/model/host_labels.h"
#include "core/model/host.h"
#include "core/model/persisted_store.h"

namespace quarry {

DeviceLabels::DeviceLabels(QObject* parent) : QObject(parent) {}

void DeviceLabels::useStore(std::shared_ptr<PreferencesStore> store) {
    m_store = std::move(store);
    auto table = m_store ? PersistedStore::loadLabels(*m_store) : LabelTable{};
    if (table != m_table) {
        m_table = std::move(table);
        emit changed();
    }
}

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
    if (m_store) {
        PersistedStore::saveLabels(*m_store, m_table);
    }
    emit changed();
}

} // namespace quarry
