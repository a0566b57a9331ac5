#include "app/views/window/sheet_presenter.h"

#include "app/views/controls/alert_box.h"
#include "app/views/theme_color.h"
#include "app/views/window/sheet_content.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>
#include <variant>

namespace quarry {

namespace {

using Presentation = Presentation;

} // namespace

SheetPresenter::SheetPresenter(AppModel& model, QWidget* window, QList<QAction*> windowActions)
    : QObject(window), m_model(model), m_window(window), m_windowActions(std::move(windowActions)) {
    connect(&m_model.presentation(), &WindowPresentation::presentationChanged, this,
            &SheetPresenter::sync);
    connect(&m_model.presentation(), &WindowPresentation::renamingRangeChanged, this,
            &SheetPresenter::sync);
    connect(&m_model.presentation(), &WindowPresentation::alertChanged, this,
            &SheetPresenter::syncAlert);
    // Queued: the change usually comes from a control of the preferences window, which must
    // finish its own signal first.
    connect(&m_model, &AppModel::languageChanged, this, &SheetPresenter::rebuildContent,
            Qt::QueuedConnection);
    sync();
    syncAlert();
}

std::optional<SheetKind> SheetPresenter::currentKind() const {
    return m_dialog ? std::optional<SheetKind>(m_kind) : std::nullopt;
}

bool SheetPresenter::wants(const SheetKind& sheet) const {
    if (const auto* flag = std::get_if<Presentation>(&sheet)) {
        return m_model.presentation().isPresented(*flag);
    }
    return m_model.presentation().renamingRange().has_value();
}

void SheetPresenter::clear(const SheetKind& sheet) {
    if (const auto* flag = std::get_if<Presentation>(&sheet)) {
        m_model.presentation().setPresented(*flag, false);
    } else {
        m_model.presentation().setRenamingRange(std::nullopt);
    }
}

void SheetPresenter::sync() {
    if (m_dialog && !wants(m_kind)) {
        closeCurrent();
    }
    if (m_dialog) {
        return;
    }
    for (const auto& sheet : allSheets()) {
        if (wants(sheet)) {
            open(sheet);
            return;
        }
    }
}

SheetCallbacks SheetPresenter::callbacks(const SheetKind& sheet) {
    SheetCallbacks callbacks;
    AppModel* model = &m_model;
    callbacks.close = [this, sheet] { clear(sheet); };
    callbacks.openShortcuts = [model] {
        QTimer::singleShot(0, model, [model] {
            model->presentation().setPresented(Presentation::shortcuts, true);
        });
    };
    callbacks.openHelp = [model] {
        QTimer::singleShot(
            0, model, [model] { model->presentation().setPresented(Presentation::help, true); });
    };
    return callbacks;
}

QWidget* SheetPresenter::makeContent(const SheetKind& sheet) {
    return makeSheetContent(sheet, m_model, callbacks(sheet));
}

void SheetPresenter::open(const SheetKind& sheet) {
    auto* dialog = new QDialog(m_window);
    dialog->setWindowTitle(QStringLiteral("Quarrymap"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->addActions(m_windowActions);
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, toQColor(Theme::panel));
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_dialog = dialog;
    m_kind = sheet;
    m_content = makeContent(sheet);
    if (m_content) {
        layout->addWidget(m_content);
    }
    // Closed by the user (Escape, the title bar): the flag follows.
    connect(dialog, &QDialog::finished, this, [this, dialog, sheet] {
        if (m_dialog != dialog) {
            return; // closed because its flag was cleared
        }
        m_dialog = nullptr;
        m_content = nullptr;
        if (wants(sheet)) {
            clear(sheet);
        }
        sync();
    });
    dialog->open();
}

void SheetPresenter::closeCurrent() {
    QDialog* dialog = m_dialog;
    m_dialog = nullptr;
    m_content = nullptr;
    dialog->done(QDialog::Rejected);
}

void SheetPresenter::rebuildContent() {
    if (!m_dialog) {
        return;
    }
    delete m_content;
    m_content = makeContent(m_kind);
    if (m_content) {
        m_dialog->layout()->addWidget(m_content);
    }
}

void SheetPresenter::syncAlert() {
    const auto& alert = m_model.presentation().alert();
    if (alert && m_alertId == alert->id && m_alertBox) {
        return;
    }
    if (m_alertBox) {
        QMessageBox* old = m_alertBox;
        m_alertBox = nullptr;
        m_alertId.reset();
        old->done(0);
    }
    if (!alert) {
        return;
    }
    QWidget* parent = m_dialog ? static_cast<QWidget*>(m_dialog) : m_window;
    auto* box = AlertBox::make(QString::fromStdString(alert->title),
                               QString::fromStdString(alert->message), parent);
    box->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box->setWindowModality(Qt::WindowModal);
    box->addActions(m_windowActions);
    m_alertBox = box;
    m_alertId = alert->id;
    const Uuid id = alert->id;
    connect(box, &QMessageBox::finished, this, [this, box, id] {
        if (m_alertBox != box) {
            return;
        }
        m_alertBox = nullptr;
        m_alertId.reset();
        if (m_model.presentation().alert() && m_model.presentation().alert()->id == id) {
            m_model.presentation().setAlert(std::nullopt);
        }
    });
    box->open();
}

} // namespace quarry
