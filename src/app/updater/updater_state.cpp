#include "app/updater/updater_state.h"

namespace quarry {

UpdaterState UpdaterState::idle() {
    return UpdaterState(Kind::idle);
}

UpdaterState UpdaterState::checking() {
    return UpdaterState(Kind::checking);
}

UpdaterState UpdaterState::upToDate(std::string currentVersion) {
    UpdaterState s(Kind::upToDate);
    s.m_text = std::move(currentVersion);
    return s;
}

UpdaterState UpdaterState::updateAvailable(ReleaseInfo release) {
    UpdaterState s(Kind::updateAvailable);
    s.m_release = std::move(release);
    return s;
}

UpdaterState UpdaterState::finishingCleanUp() {
    return UpdaterState(Kind::finishingCleanUp);
}

UpdaterState UpdaterState::downloading(double progress) {
    UpdaterState s(Kind::downloading);
    s.m_progress = progress;
    return s;
}

UpdaterState UpdaterState::installing() {
    return UpdaterState(Kind::installing);
}

UpdaterState UpdaterState::failed(std::string message) {
    UpdaterState s(Kind::failed);
    s.m_text = std::move(message);
    return s;
}

} // namespace quarry
