#include "app/model/run/scan_controller.h"

namespace quarry {

// The preferences the scan follows: the run's settings, the list's, the labels and the
// favourites live in the same store.

void ScanController::usePreferences(std::shared_ptr<PreferencesStore> store) {
    m_labels.useStore(store);
    m_favourites.useStore(store);
    m_settings.usePreferences(store);
    list().usePreferences(std::move(store));
}

} // namespace quarry
