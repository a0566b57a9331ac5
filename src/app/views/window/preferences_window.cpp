#include "app/views/window/preferences_window.h"

#include <QShortcut>
#include <QVBoxLayout>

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

void PreferencesWindow::retranslate() {
    setWindowTitle(QString::fromStdString(L("Préférences", "Preferences")));
}

} // namespace quarry
