#pragma once

#include <QObject>

class QAction;
class QLineEdit;
class QMenu;

namespace quarry {

class LabelFieldValidator;

// Pastes (keys, the field's own menu, the middle button) and drops into the name field, cut
// beforehand to what fits its bound and inserted as the field inserts them, so that Ctrl+Z takes
// a cut paste back like any other. What the validator would cut is then never more than the
// field may hold, and it keeps the field's undo history whole.
class LabelFieldInsertion : public QObject {
    Q_OBJECT

public:
    // Watches `field`, which must use `bound` as its validator; both outlive this object.
    LabelFieldInsertion(QLineEdit& field, const LabelFieldValidator& bound);

    // Inserts what fits of `text` in place of the selection, as a paste does; tells when it
    // could not insert the whole of it.
    void insertFitting(const QString& text);
    // The Paste entry of a menu made by the line edit's createStandardContextMenu().
    static QAction* pasteAction(const QMenu& menu);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ends the field's current undo step, as its own paste does around what it inserts: its
    // insert() would join the pasted text to the typing before it, and Ctrl+Z would take both.
    // A move of the cursor ends a step; the cursor and the selection are put back.
    void endUndoStep();
    bool showMenu(const QPoint& globalPosition);

    QLineEdit& m_field;
    const LabelFieldValidator& m_bound;
};

} // namespace quarry
