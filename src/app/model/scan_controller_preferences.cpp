#include "app/model/scan_controller.h"

namespace quarry {

// The preferences the scan follows: read once from the store, written at each choice the user
// makes, followed through the setters that a run or a test may also call without storing. The
// labels and favourites live in the same store.

void ScanController::usePreferences(std::shared_ptr<PreferencesStore> store) {
    m_labels.useStore(store);
    m_favourites.useStore(store);
    m_preferences = std::move(store);
    m_defaultProfile = profileSetting.read(*m_preferences);
    setProfile(m_defaultProfile);
    setRescanInterval(rescanSetting.read(*m_preferences));
    m_list.usePreferences(m_preferences);
}

void ScanController::chooseProfile(ScanProfile profile) {
    const bool changed = profile != m_defaultProfile;
    m_defaultProfile = profile;
    if (m_preferences) {
        profileSetting.write(*m_preferences, profile);
    }
    // A running scan keeps its profile; the next start copies defaultProfile anyway.
    if (!m_state.isScanning()) {
        setProfile(profile);
    }
    if (changed) {
        emit defaultProfileChanged();
    }
}

void ScanController::chooseRescanInterval(RescanInterval interval) {
    if (m_preferences) {
        rescanSetting.write(*m_preferences, interval);
    }
    setRescanInterval(interval);
}

} // namespace quarry
