#include "app/views/window_sight.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace quarry {

WindowSight::WindowSight(QObject* parent) : QObject(parent) {}

namespace {

// Set on a window once it has been exposed.
constexpr const char* kExposedOnce = "quarryExposedOnce";

void noteExposure(QWindow* window) {
    if (window->isExposed()) {
        window->setProperty(kExposedOnce, true);
    }
}

} // namespace

bool WindowSight::anyInSight() {
    bool anyMade = false;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (!window->handle()) {
            continue; // never shown
        }
        anyMade = true;
        watchExposures(window);
        if (window->windowStates() & Qt::WindowMinimized) {
            continue;
        }
        if (window->isExposed() ||
            (window->isVisible() && !window->property(kExposedOnce).toBool())) {
            return true;
        }
    }
    if (!anyMade) {
        return true;
    }
    const auto widgets = QApplication::topLevelWidgets();
    return std::ranges::any_of(widgets, [](const QWidget* widget) {
        return widget->testAttribute(Qt::WA_DontShowOnScreen) && widget->isVisible();
    });
}

void WindowSight::watchExposures(QWindow* window) {
    if (std::ranges::any_of(m_watched,
                            [window](const auto& watched) { return watched == window; })) {
        return;
    }
    std::erase(m_watched, nullptr);
    m_watched.emplace_back(window);
    window->installEventFilter(this);
    noteExposure(window);
}

void WindowSight::awaitSight() {
    if (m_awaiting) {
        return;
    }
    m_awaiting = true;
    qApp->installEventFilter(this);
}

void WindowSight::check() {
    if (!m_awaiting || !anyInSight()) {
        return;
    }
    m_awaiting = false;
    qApp->removeEventFilter(this);
    emit cameIntoSight();
}

bool WindowSight::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched->isWindowType()) {
        noteExposure(static_cast<QWindow*>(watched));
    }
    switch (event->type()) {
    case QEvent::Expose:            // mapped again, or back from another desktop
    case QEvent::WindowStateChange: // no longer minimised
    case QEvent::Show:              // a widget drawn off screen
        // The window's own state is already up to date: the event tells of it.
        check();
        break;
    case QEvent::PlatformSurface: // a window going: the last one leaves none to say "hidden"
        QMetaObject::invokeMethod(this, &WindowSight::check, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quarry
