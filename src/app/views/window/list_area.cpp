#include "app/views/window/list_area.h"

#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/views/display_refresh.h"
#include "app/views/theme_color.h"
#include "app/views/window/drop_highlight.h"
#include "app/views/window/welcome_view.h"
#include "core/model/localization.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QStackedLayout>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <vector>

namespace quarry {

namespace {

std::vector<std::filesystem::path> droppedFiles(const QMimeData* data) {
    std::vector<std::filesystem::path> files;
    if (!data || !data->hasUrls()) {
        return files;
    }
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            files.emplace_back(url.toLocalFile().toStdString());
        }
    }
    return files;
}

std::string lowercaseExtension(const std::filesystem::path& file) {
    auto extension = file.extension().string();
    if (!extension.empty()) {
        extension.erase(0, 1);
    }
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace

ListArea::ListArea(AppModel& model, QWidget* deviceList, QWidget* parent)
    : QWidget(parent), m_model(model), m_deviceList(deviceList) {
    setObjectName(QStringLiteral("ListArea"));
    setAcceptDrops(true);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_welcome = new WelcomeView(model);
    connect(m_welcome, &WelcomeView::scanKeysReleased, this, &ListArea::focusDeviceList);
    m_stack->addWidget(m_welcome);
    m_stack->addWidget(m_deviceList);
    m_highlight = new DropHighlight(this);
    m_highlight->hide();

    auto* showLater = new DisplayRefresh(this, [this] { showMatchingView(); });
    connect(&m_model.scan().list(), &HostListView::filteredHostsChanged, showLater,
            &DisplayRefresh::request);
    showMatchingView();
    connect(&m_model.presentation(), &WindowPresentation::listFocusRequested, this,
            &ListArea::focusDeviceList);
}

bool ListArea::isDropTargeted() const {
    return !m_highlight->isHidden();
}

void ListArea::focusDeviceList() {
    // A hidden widget cannot take the focus: while the welcome view shows, the area holds it
    // and hands it on when the list appears.
    (showsWelcome() ? static_cast<QWidget*>(this) : m_deviceList)->setFocus(Qt::OtherFocusReason);
}

bool ListArea::showsWelcome() const {
    return m_stack->currentWidget() == m_welcome;
}

void ListArea::showMatchingView() {
    m_stack->setCurrentWidget(m_model.scan().list().showsDiscoveryEmptyState() ? m_welcome
                                                                               : m_deviceList);
    if (hasFocus() && !showsWelcome()) {
        m_deviceList->setFocus(Qt::OtherFocusReason);
    }
    m_highlight->raise();
}

void ListArea::dragEnterEvent(QDragEnterEvent* event) {
    if (droppedFiles(event->mimeData()).empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_highlight->setGeometry(rect());
    m_highlight->show();
    m_highlight->raise();
}

void ListArea::dragLeaveEvent(QDragLeaveEvent* event) {
    m_highlight->hide();
    QWidget::dragLeaveEvent(event);
}

void ListArea::dropEvent(QDropEvent* event) {
    m_highlight->hide();
    const auto files = droppedFiles(event->mimeData());
    if (files.empty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Each file is handled on its own turn of the event loop, in order, after the drag has
    // ended: an alert or a dialog never opens inside the drag's own event.
    AppModel* model = &m_model;
    for (const auto& file : files) {
        QTimer::singleShot(0, model, [model, file] { handleDroppedFile(*model, file); });
    }
}

void ListArea::handleDroppedFile(AppModel& model, const std::filesystem::path& file) {
    const auto extension = lowercaseExtension(file);
    if (extension == "quarrydoc" || extension == "json") {
        model.documents().open(file);
        return;
    }
    model.documents().importTargets(file);
}

void ListArea::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_highlight->setGeometry(rect());
}

void ListArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(Theme::background));
}

} // namespace quarry
