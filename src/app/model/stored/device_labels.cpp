#include "app/model/stored/device_labels.h"

#include "app/model/labels/host_labels.h"
#include "core/model/host.h"
#include "core/model/persisted_store.h"

#include <atomic>

namespace quarry {

DeviceLabels::DeviceLabels(QObject* parent) : QObject(parent) {}

void DeviceLabels::useStore(std::shared_ptr<PreferencesStore> store) {
    const bool differs = m_table.useStore(std::move(store));
    noteOtherForms();
    tellWhen(differs);
}

void DeviceLabels::followStore() {
    const bool differs = m_table.reload();
    if (differs) {
        noteOtherForms();
    }
    tellWhen(differs);
}

void DeviceLabels::noteOtherForms() {
    m_otherForms = HostLabels::holdsOtherForms(table());
}

std::optional<std::string> DeviceLabels::label(const Host& host) const {
    return MACAddress::label(table(), host.mac, host.ip);
}

void DeviceLabels::set(const std::optional<std::string>& text, const Host& host) {
    const bool inPlace = m_table.editsInPlace();
    // Only the first run of the edit is made to the table held, when it edits in place: a store
    // that writes on a worker makes it again there, to the table the file holds.
    const auto otherForms = inPlace && !m_otherForms ? HostLabels::OtherForms::noneHeld
                                                     : HostLabels::OtherForms::mayBeHeld;
    auto firstRun = std::make_shared<std::atomic<bool>>(true);
    // Edits own what they use: a store that writes on a worker makes them there too.
    const bool differs = m_table.change([text, host, otherForms, firstRun](LabelTable& table) {
        HostLabels::set(table, text, host,
                        firstRun->exchange(false) ? otherForms : HostLabels::OtherForms::mayBeHeld);
        return true;
    });
    if (differs && inPlace) {
        m_editedAlone = host;
    }
    tellWhen(differs);
    m_editedAlone.reset();
}

int DeviceLabels::mergeMissing(const LabelTable& other) {
    // A document's labels never overwrite the user's own.
    // What this window's table refuses is told; the stored table's count is not needed.
    auto refused = std::make_shared<std::atomic<int>>(0);
    auto firstRun = std::make_shared<std::atomic<bool>>(true);
    const bool differs = m_table.change([other, refused, firstRun](LabelTable& table) {
        const auto merged = HostLabels::mergeMissing(table, other);
        if (firstRun->exchange(false)) {
            *refused = merged.refused;
        }
        return merged.added > 0;
    });
    if (differs) {
        noteOtherForms();
    }
    tellWhen(differs);
    return *refused;
}

void DeviceLabels::tellWhen(bool differs) {
    if (differs) {
        emit changed();
    }
}

} // namespace quarry
