#include "app/views/window/preferences_window.h"

#include <QEvent>
#include <QShortcut>
#include <QVBoxLayout>

#include <utility>

#include "app/model/app_model.h"
#include "app/views/sheets/preferences_view.h"
#include "core/model/localization.h"

namespace quarry {

PreferencesWindow::PreferencesWindow(AppModel& model)
    : QWidget(nullptr, Qt::Window), m_view(new PreferencesView(model)) {
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_view);
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
    }
    connect(&model, &AppModel::languageChanged, this, &PreferencesWindow::retranslate);
    retranslate();
}

void PreferencesWindow::present(Qt::FocusReason reason) {
    m_focusOnActivation = reason;
    show();
    raise();
    activateWindow();
}

// The window's activation gives the focus back with Qt::ActiveWindowFocusReason, which leaves
// a ring as it was; given here first, with the opening's reason, the focus stays.
bool PreferencesWindow::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && m_focusOnActivation) {
        const auto reason = *std::exchange(m_focusOnActivation, std::nullopt);
        QWidget* control = focusWidget();
        if (!control) {
            const auto controls = m_view->controls();
            control = controls.empty() ? nullptr : controls.front();
        }
        if (control) {
            control->setFocus(reason);
        }
    }
    return QWidget::event(event);
}

void PreferencesWindow::retranslate() {
    setWindowTitle(QString::fromStdString(L("Préférences", "Preferences")));
}

} // namespace quarry
