#include "app/model/run/scan_settings.h"

#include "core/model/ipv4.h"
#include "core/model/localization.h"
#include "core/text/unicode_text.h"

#include <utility>

namespace quarry {

ScanSettings::ScanSettings(std::function<bool()> scanning, QObject* parent)
    : QObject(parent), m_scanning(std::move(scanning)) {}

// --- Targets -------------------------------------------------------------------------------

bool ScanSettings::hasTargets() const {
    if (m_importedTargets) {
        return true;
    }
    return !text::trimWhitespace(m_rangeInput).empty();
}

ScanSettings::Targets ScanSettings::resolveTargets() const {
    if (m_importedTargets) {
        return m_importedTargets->targets;
    }
    const auto parsed = ScanRange::parseAll(m_rangeInput);
    if (parsed.firstInvalidIndex) {
        const auto k = std::to_string(*parsed.firstInvalidIndex);
        return TargetError{
            L("Plage invalide (élément " + k +
                  "). Exemples : 10.0.0.0/24, 192.168.1.50-192.168.1.100",
              "Invalid range (item " + k + "). Examples: 10.0.0.0/24, 192.168.1.50-192.168.1.100")};
    }
    if (parsed.ranges.empty()) {
        return TargetError{L("Saisissez une plage d'adresses (par ex. 192.168.1.0/24).",
                             "Enter an address range (e.g. 192.168.1.0/24).")};
    }
    const auto count = ScanRange::totalHostCount(parsed.ranges);
    if (count > kMaxScanAddresses) {
        const auto n = std::to_string(count);
        return TargetError{L("Plage trop grande (" + n + " adresses). Réduisez-la ou scindez-la.",
                             "Range too large (" + n + " addresses). Narrow or split it.")};
    }
    auto addresses = ScanRange::uniqueAddresses(parsed.ranges);
    if (addresses.empty()) {
        return TargetError{L("Aucune adresse à sonder.", "No address to probe.")};
    }
    return addresses;
}

void ScanSettings::setRangeInput(std::string range) {
    if (range == m_rangeInput) {
        return;
    }
    m_rangeInput = std::move(range);
    emit rangeInputChanged();
    emit targetsChanged();
}

void ScanSettings::setImportedTargets(std::optional<ImportedTargets> targets) {
    if (targets == m_importedTargets) {
        return;
    }
    m_importedTargets = std::move(targets);
    emit importedTargetsChanged();
    emit targetsChanged();
}

// --- Profile and rescan interval -------------------------------------------------------------

void ScanSettings::setProfile(ScanProfile profile) {
    if (profile == m_profile) {
        return;
    }
    m_profile = profile;
    emit profileChanged();
}

void ScanSettings::setRescanInterval(RescanInterval interval) {
    if (interval != m_rescanInterval) {
        m_rescanInterval = interval;
        emit rescanIntervalChanged();
    }
    emit rescanIntervalApplied();
}

// --- Preferences ---------------------------------------------------------------------------
// Read once from the store, written at each choice the user makes, followed through the setters
// that a run or a test may also call without storing.

void ScanSettings::usePreferences(std::shared_ptr<PreferencesStore> store) {
    m_preferences = std::move(store);
    m_defaultProfile = profileSetting.read(*m_preferences);
    setProfile(m_defaultProfile);
    setRescanInterval(rescanSetting.read(*m_preferences));
}

void ScanSettings::chooseProfile(ScanProfile profile) {
    const bool changed = profile != m_defaultProfile;
    m_defaultProfile = profile;
    if (m_preferences) {
        profileSetting.write(*m_preferences, profile);
    }
    // A running scan keeps its profile; the next start copies defaultProfile anyway.
    if (!m_scanning()) {
        setProfile(profile);
    }
    if (changed) {
        emit defaultProfileChanged();
    }
}

void ScanSettings::chooseRescanInterval(RescanInterval interval) {
    if (m_preferences) {
        rescanSetting.write(*m_preferences, interval);
    }
    setRescanInterval(interval);
}

} // namespace quarry
