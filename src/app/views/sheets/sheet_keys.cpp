#include "app/views/sheets/sheet_keys.h"

#include <QKeyEvent>
#include <QWidget>

namespace quarry {

SheetKeys::SheetKeys(QWidget* content) : QObject(content), m_content(content) {
    content->installEventFilter(this);
    watchWindow();
}

void SheetKeys::setDefaultAction(std::function<void()> action) {
    m_default = std::move(action);
}

void SheetKeys::setCancelAction(std::function<void()> action) {
    m_cancel = std::move(action);
}

void SheetKeys::setDismissBlocked(bool blocked) {
    m_blocked = blocked;
}

// The content may be put into its dialog after it was made: the window is looked up again
// each time the content is shown.
void SheetKeys::watchWindow() {
    QWidget* window = m_content->window();
    if (window == m_window) {
        return;
    }
    if (m_window && m_window != m_content) {
        m_window->removeEventFilter(this);
    }
    m_window = window;
    if (window != m_content) {
        window->installEventFilter(this);
    }
}

bool SheetKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_content && event->type() == QEvent::Show) {
        watchWindow();
    }
    // Keys reach the window only when the focused control left them unused.
    if (watched != m_window) {
        return false;
    }
    if (event->type() == QEvent::Close && m_blocked) {
        event->ignore();
        return true;
    }
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier) {
        return false;
    }
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_default) {
            // The action may close and delete the sheet: keep nothing of this object after it.
            auto action = m_default;
            action();
            return true;
        }
        return false;
    case Qt::Key_Escape:
        if (m_blocked) {
            return true;
        }
        if (m_cancel) {
            auto action = m_cancel;
            action();
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace quarry
