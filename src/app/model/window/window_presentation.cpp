#include "app/model/window/window_presentation.h"

#include "core/model/preferences_store.h"

#include <QMetaObject>

namespace quarry {

WindowPresentation::WindowPresentation(std::shared_ptr<PreferencesStore> defaults, QObject* parent)
    : QObject(parent), m_defaults(std::move(defaults)),
      m_showSidebar(sidebarSetting.read(*m_defaults)),
      m_showInspector(inspectorSetting.read(*m_defaults)) {
    listenToPreferenceFailures();
}

WindowPresentation::~WindowPresentation() {
    m_defaults->setNoticeHandler({});
}

void WindowPresentation::setShowSidebar(bool shown) {
    const bool changed = shown != m_showSidebar;
    m_showSidebar = shown;
    sidebarSetting.write(*m_defaults, shown);
    if (changed) {
        emit showSidebarChanged();
    }
}

void WindowPresentation::setShowInspector(bool shown) {
    const bool changed = shown != m_showInspector;
    m_showInspector = shown;
    inspectorSetting.write(*m_defaults, shown);
    if (changed) {
        emit showInspectorChanged();
    }
}

void WindowPresentation::toggleInspector() {
    setShowInspector(!m_showInspector);
}

bool WindowPresentation::isPresented(Presentation which) const {
    return m_presented.contains(which);
}

void WindowPresentation::setPresented(Presentation which, bool presented) {
    const bool changed = presented ? m_presented.insert(which).second : m_presented.erase(which);
    if (changed) {
        emit presentationChanged(which);
    }
}

void WindowPresentation::setRenamingRange(std::optional<SavedRange> range) {
    if (range != m_renamingRange) {
        m_renamingRange = std::move(range);
        emit renamingRangeChanged();
    }
}

void WindowPresentation::setAlert(std::optional<Alert> alert) {
    m_alert = std::move(alert);
    emit alertChanged();
    if (!m_alert && !m_waitingNotices.empty()) {
        const auto next = m_waitingNotices.front();
        m_waitingNotices.pop_front();
        showPreferencesNotice(next);
    }
}

void WindowPresentation::showAlert(std::string title, std::string message) {
    setAlert(Alert{Uuid::random(), std::move(title), std::move(message)});
}

void WindowPresentation::listenToPreferenceFailures() {
    // Notices come on the thread that changed a setting, and those met while reading the file
    // come at once: both reach the alert from the event loop, once a window may show it.
    m_defaults->setNoticeHandler([this](const PreferencesNotice& notice) {
        QMetaObject::invokeMethod(
            this, [this, notice] { showPreferencesNotice(notice); }, Qt::QueuedConnection);
    });
}

void WindowPresentation::showPreferencesNotice(const PreferencesNotice& notice) {
    if (m_alert) {
        m_waitingNotices.push_back(notice);
        return;
    }
    showAlert(notice.title(), notice.message());
}

void WindowPresentation::requestSearchFocus() {
    ++m_searchFocusRequest;
    emit searchFocusRequested();
}

void WindowPresentation::requestLabelFocus() {
    ++m_labelFocusRequest;
    emit labelFocusRequested();
}

void WindowPresentation::requestListFocus(const Uuid& host) {
    emit listFocusRequested(host);
}

void WindowPresentation::commitRangeEdit() {
    emit rangeEditCommitRequested();
}

} // namespace quarry
