#include "app/model/scan_controller.h"

#include "app/model/favourite_ranges.h"
#include "app/model/host_labels.h"

namespace quarry {

// The user's labels and favourite ranges. Both live in the preferences the command line
// shares, and are written back whole after every change.

void ScanController::loadLabelsAndRanges() {
    m_labels = PersistedStore::loadLabels();
    m_savedRanges = PersistedStore::loadRanges();
    FavouriteRanges::sort(m_savedRanges);
}

void ScanController::saveLabels() {
    PersistedStore::saveLabels(m_labels);
    m_shown.filterChanged();
    emit labelsChanged();
    emit filteredHostsChanged(ShownListChange::rule);
}

void ScanController::saveRanges() {
    PersistedStore::saveRanges(m_savedRanges);
    emit savedRangesChanged();
}

std::optional<std::string> ScanController::label(const Host& host) const {
    return MACAddress::label(m_labels, host.mac, host.ip);
}

void ScanController::setLabel(const std::optional<std::string>& text, const Host& host) {
    HostLabels::set(m_labels, text, host);
    saveLabels();
}

bool ScanController::isCurrentRangeSaved() const {
    return FavouriteRanges::contains(m_savedRanges, m_rangeInput);
}

void ScanController::toggleSaveCurrentRange() {
    if (FavouriteRanges::toggle(m_savedRanges, m_rangeInput)) {
        saveRanges();
    }
}

void ScanController::removeSavedRange(const std::string& range) {
    FavouriteRanges::remove(m_savedRanges, range);
    saveRanges();
}

void ScanController::renameSavedRange(const std::string& range,
                                      const std::optional<std::string>& name) {
    if (FavouriteRanges::rename(m_savedRanges, range, name)) {
        saveRanges();
    }
}

void ScanController::sortSavedRanges() {
    FavouriteRanges::sort(m_savedRanges);
}

void ScanController::detectDefaultSubnetIfNeeded() {
    if (!m_rangeInput.empty() || m_importedTargets) {
        return;
    }
    if (auto subnet = m_hostOperations.defaultSubnet()) {
        setRangeInput(std::move(*subnet));
    }
}

} // namespace quarry
