#include "app/views/inspector/label_field_insertion.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include "app/views/inspector/label_field_validator.h"

namespace quarry {

QAction* LabelFieldInsertion::pasteAction(const QMenu& menu) {
    // The line edit names its menu's actions only by their titles, in the interface's language.
    const QString title = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction* action : menu.actions()) {
        if (action->text().section(u'\t', 0, 0) == title) {
            return action;
        }
    }
    return nullptr;
}

LabelFieldInsertion::LabelFieldInsertion(QLineEdit& field, const LabelFieldValidator& bound)
    : QObject(&field), m_field(field), m_bound(bound) {
    field.installEventFilter(this);
}

void LabelFieldInsertion::insertFitting(const QString& text) {
    if (m_field.isReadOnly() || text.isEmpty()) {
        return;
    }
    const QString current = m_field.text();
    const qsizetype from =
        m_field.hasSelectedText() ? m_field.selectionStart() : m_field.cursorPosition();
    const qsizetype to = m_field.hasSelectedText() ? m_field.selectionEnd() : from;
    const QString fitting = m_bound.fittingPart(current, from, to, text);
    if (fitting.isEmpty()) {
        emit m_bound.overflowed(LabelFieldValidator::Overflow::refused);
        return;
    }
    endUndoStep();
    m_field.insert(fitting);
    endUndoStep();
    if (fitting.size() < text.size()) {
        emit m_bound.overflowed(LabelFieldValidator::Overflow::cut);
    }
}

void LabelFieldInsertion::endUndoStep() {
    const QString text = m_field.text();
    if (text.isEmpty()) {
        return;
    }
    const int cursor = m_field.cursorPosition();
    const int start = m_field.selectionStart();
    const int length = int(m_field.selectedText().size());
    m_field.setCursorPosition(cursor > 0 ? cursor - 1 : cursor + 1);
    if (length == 0) {
        m_field.setCursorPosition(cursor);
    } else if (cursor == start) {
        m_field.setSelection(start + length, -length);
    } else {
        m_field.setSelection(start, length);
    }
}

bool LabelFieldInsertion::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_field || m_field.isReadOnly()) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)) {
            insertFitting(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
            return true;
        }
        break;
    case QEvent::ContextMenu:
        return showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
    case QEvent::MouseButtonRelease: {
        // The selection's paste under X11.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::MiddleButton &&
            QGuiApplication::clipboard()->supportsSelection() &&
            m_field.rect().contains(mouse->position().toPoint())) {
            m_field.deselect();
            insertFitting(QGuiApplication::clipboard()->text(QClipboard::Selection));
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        // A text moved within the field does not grow it; only a text from elsewhere may not fit.
        auto* drop = static_cast<QDropEvent*>(event);
        if (drop->source() != &m_field && drop->mimeData()->hasText()) {
            m_field.deselect();
            m_field.setCursorPosition(m_field.cursorPositionAt(drop->position().toPoint()));
            insertFitting(drop->mimeData()->text());
            m_field.setFocus(Qt::MouseFocusReason);
            drop->acceptProposedAction();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

bool LabelFieldInsertion::showMenu(const QPoint& globalPosition) {
    QMenu* menu = m_field.createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (QAction* paste = pasteAction(*menu)) {
        disconnect(paste, &QAction::triggered, &m_field, nullptr);
        connect(paste, &QAction::triggered, this, [this] {
            insertFitting(QGuiApplication::clipboard()->text(QClipboard::Clipboard));
        });
    }
    menu->popup(globalPosition);
    return true;
}

} // namespace quarry
