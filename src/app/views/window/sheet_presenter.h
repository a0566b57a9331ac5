#pragma once

#include "app/model/app_model.h"
#include "app/views/window/sheet_content.h"

#include <QAction>
#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

#include <optional>

namespace quarry {

// Presents the model's sheets and its alert over the main window. A sheet is a window-modal
// dialog, one at a time, open exactly while its flag (or, for the favourite naming sheet, the
// range being named) is set: setting the flag opens it, clearing the flag closes it, and closing
// it any other way (Escape, the window's close button) clears the flag. A flag raised while
// another sheet is open waits for it to close. The alert opens over the open sheet, else over
// the window, and clears the model's alert when dismissed. A change of language rebuilds the
// open sheet's content in the new language.
class SheetPresenter : public QObject {
    Q_OBJECT

public:
    // `windowActions` keep their keys while a sheet or the alert is open (Quit): each is a
    // window of its own, which the window's shortcuts do not reach.
    SheetPresenter(AppModel& model, QWidget* window, QList<QAction*> windowActions = {});

    // The open sheet and its kind; nothing when none is open.
    QDialog* currentSheet() const { return m_dialog; }
    std::optional<SheetKind> currentKind() const;
    QWidget* currentContent() const { return m_content; }
    QMessageBox* currentAlert() const { return m_alertBox; }
    // What the content of `sheet` is given: its close and the hops to other sheets.
    SheetCallbacks callbacks(const SheetKind& sheet);

private:
    bool wants(const SheetKind& sheet) const;
    void clear(const SheetKind& sheet);
    void sync();
    void open(const SheetKind& sheet);
    void closeCurrent();
    QWidget* makeContent(const SheetKind& sheet);
    void rebuildContent();
    void syncAlert();

    AppModel& m_model;
    QWidget* m_window;
    QList<QAction*> m_windowActions;
    QPointer<QDialog> m_dialog;
    SheetKind m_kind = NamingSheet{};
    QPointer<QWidget> m_content;
    QPointer<QMessageBox> m_alertBox;
    std::optional<Uuid> m_alertId;
};

} // namespace quarry
