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
    change([&](LabelTable& table) {
        HostLabels::set(table, text, host);
        return true;
    });
}

int DeviceLabels::mergeMissing(const LabelTable& other) {
    // A document's labels never overwrite the user's own.
    int refused = 0;
    change([&](LabelTable& table) {
        const auto merged = HostLabels::mergeMissing(table, other);
        refused = merged.refused;
        return merged.added > 0;
    });
    return refused;
}

void DeviceLabels::change(const PersistedStore::LabelsEdit& edit) {
    bool edited = false;
    if (m_store) {
        auto stored = PersistedStore::updateLabels(*m_store, [&](LabelTable& table) {
            edited = edit(table);
            return edited;
        });
        edited = edited || stored != m_table;
        m_table = std::move(stored);
    } else {
        edited = edit(m_table);
    }
    if (edited) {
        emit changed();
    }
}

} // namespace quarry
