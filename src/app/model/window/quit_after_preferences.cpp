#include "app/model/window/quit_after_preferences.h"

#include "app/model/window/status_line.h"
#include "core/model/preferences_store.h"

#include <chrono>
#include <utility>

namespace quarry {

QuitAfterPreferences::QuitAfterPreferences(std::shared_ptr<PreferencesStore> store,
                                           StatusLine& status, QObject* parent)
    : QObject(parent), m_store(std::move(store)), m_status(status) {
    if (!m_store) {
        return;
    }
    m_listening = m_store->listen([this](PreferencesStore::WriterEvent event) {
        if (event == PreferencesStore::WriterEvent::written) {
            QMetaObject::invokeMethod(this, &QuitAfterPreferences::everythingWritten,
                                      Qt::QueuedConnection);
        }
    });
}

QuitAfterPreferences::~QuitAfterPreferences() {
    m_listening.reset();
}

bool QuitAfterPreferences::quitOnceWritten(std::function<void()> quit) {
    if (m_quit) {
        m_leftUnwritten = true;
        stopWaiting();
        return false;
    }
    if (!anyWaiting()) {
        return false;
    }
    m_quit = std::move(quit);
    m_status.setQuitWaitsForPreferences(true);
    return true;
}

bool QuitAfterPreferences::anyWaiting() const {
    return m_store && !m_store->flush(std::chrono::milliseconds(0));
}

void QuitAfterPreferences::everythingWritten() {
    // Told for the changes given up to then: one given since is still on its way.
    if (!m_quit || anyWaiting()) {
        return;
    }
    auto quit = std::exchange(m_quit, nullptr);
    stopWaiting();
    quit();
}

void QuitAfterPreferences::stopWaiting() {
    m_quit = nullptr;
    m_status.setQuitWaitsForPreferences(false);
}

} // namespace quarry
