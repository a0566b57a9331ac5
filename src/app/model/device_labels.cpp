#include "app/model/device_labels.h"

#include "app/model/host_labels.h"
#include "core/model/host.h"
#include "core/model/persisted_store.h"

namespace quarry {

DeviceLabels::DeviceLabels(QObject* parent) : QObject(parent) {}

void DeviceLabels::useStore(std::shared_ptr<PreferencesStore> store) {
    tellWhen(m_table.useStore(std::move(store)));
}

void DeviceLabels::followStore() {
    tellWhen(m_table.reload());
}

std::optional<std::string> DeviceLabels::label(const Host& host) const {
    return MACAddress::label(table(), host.mac, host.ip);
}

void DeviceLabels::set(const std::optional<std::string>& text, const Host& host) {
    tellWhen(m_table.change([&](LabelTable& table) {
        HostLabels::set(table, text, host);
        return true;
    }));
}

int DeviceLabels::mergeMissing(const LabelTable& other) {
    // A document's labels never overwrite the user's own.
    int refused = 0;
    tellWhen(m_table.change([&](LabelTable& table) {
        const auto merged = HostLabels::mergeMissing(table, other);
        refused = merged.refused;
        return merged.added > 0;
    }));
    return refused;
}

void DeviceLabels::tellWhen(bool differs) {
    if (differs) {
        emit changed();
    }
}

} // namespace quarry
