#include "app/views/inspector/inspector_view.h"

#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/device/ping_monitor.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/theme.h"
#include "app/platform/timer_factory.h"
#include "app/views/inspector/inspector_batch_view.h"
#include "app/views/inspector/inspector_detail_page.h"
#include "app/views/inspector/inspector_label_editor.h"
#include "app/views/inspector/inspector_placeholder.h"
#include "app/views/inspector/inspector_widgets.h"
#include "app/views/theme_color.h"

namespace quarry {

InspectorView::InspectorView(AppModel& model, std::shared_ptr<TimerFactory> timers, QWidget* parent)
    : QWidget(parent), m_model(model), m_monitor(&model.monitor()), m_stack(new QStackedWidget),
      m_placeholder(new InspectorPlaceholder), m_batch(new InspectorBatchView(model)),
      m_details(new InspectorDetailPage(model, timers ? std::move(timers) : TimerFactory::qt())) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, toQColor(Theme::panel));
    setPalette(colours);

    auto* layout = InspectorWidgets::column(this, 0);
    m_stack->addWidget(m_placeholder);
    m_stack->addWidget(m_batch);
    m_stack->addWidget(m_details);
    layout->addWidget(m_stack);

    ScanController& scan = model.scan();
    connect(&scan.hosts(), &ScanHosts::selectionChanged, this, &InspectorView::refresh);
    connect(&scan.hosts(), &ScanHosts::hostsReset, this, &InspectorView::refresh);
    connect(&scan.hosts(), &ScanHosts::hostsRemoved, this, &InspectorView::refresh);
    connect(&scan.hosts(), &ScanHosts::hostUpdated, this, &InspectorView::hostUpdated);
    connect(&scan.labels(), &DeviceLabels::changed, this, &InspectorView::refresh);
    connect(&scan.progress(), &RunProgress::scanningChanged, this, &InspectorView::scheduleRefresh);
    connect(&scan.progress().portScanStatus(), &PortScanStatus::inProgressChanged, this,
            &InspectorView::scheduleRefresh);
    connect(&model.mdns(), &MDNSDiscovery::servicesByIPChanged, this,
            &InspectorView::scheduleRefresh);
    connect(&model, &AppModel::languageChanged, this, &InspectorView::retranslate);
    connect(&model.presentation(), &WindowPresentation::labelFocusRequested, this,
            &InspectorView::focusLabelField);
    refresh();
}

InspectorView::~InspectorView() {
    stopLivePing();
}

InspectorView::Content InspectorView::content() const {
    if (m_stack->currentWidget() == m_details) {
        return Content::details;
    }
    return m_stack->currentWidget() == m_batch ? Content::batch : Content::placeholder;
}

void InspectorView::scheduleRefresh() {
    // Updates that come in bursts during a run are folded into one refresh per turn of the
    // event loop.
    if (m_refreshPending) {
        return;
    }
    m_refreshPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_refreshPending) {
                refresh();
            }
        },
        Qt::QueuedConnection);
}

void InspectorView::refresh() {
    m_refreshPending = false;
    std::optional<Uuid> id;
    std::optional<std::string> mac;
    if (const Host* inspected = m_model.inspectedHost()) {
        // Read before the page is built: the host lives in the list.
        id = inspected->id;
        mac = inspected->mac;
        m_details->showHost(*inspected);
        m_stack->setCurrentWidget(m_details);
    } else if (m_model.scan().hosts().selection().size() >= 2) {
        m_batch->refresh();
        m_stack->setCurrentWidget(m_batch);
    } else {
        m_stack->setCurrentWidget(m_placeholder);
    }
    const bool anotherHost = id != m_inspectedId;
    const bool anotherMac = !anotherHost && mac != m_inspectedMac;
    m_inspectedId = id;
    m_inspectedMac = mac;
    if (anotherHost || anotherMac) {
        m_details->labelEditor()->syncLabel();
    }
    updateLivePing();
}

void InspectorView::retranslate() {
    m_placeholder->retranslate();
    m_details->rebuild();
    refresh();
}

void InspectorView::hostUpdated(int index) {
    const auto& hosts = m_model.scan().hosts().all();
    if (index >= 0 && std::size_t(index) < hosts.size() &&
        m_model.scan().hosts().selection().contains(std::size_t(index))) {
        scheduleRefresh();
    }
}

void InspectorView::focusLabelField() {
    if (content() == Content::details) {
        m_details->focusLabelField();
    }
}

void InspectorView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A window coming back from being minimised is not the pane coming on screen.
    if (!event->spontaneous()) {
        m_details->labelEditor()->syncLabel();
        updateLivePing();
    }
}

void InspectorView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (!event->spontaneous()) {
        updateLivePing();
    }
}

void InspectorView::updateLivePing() {
    const bool pageOnScreen = isVisible() && content() == Content::details && m_details->host();
    if (!pageOnScreen) {
        stopLivePing();
        return;
    }
    const Host& host = *m_details->host();
    if (m_pingPage == host.id) {
        return;
    }
    // A new page: the monitor leaves the previous device, and follows this one if it answered.
    m_pingPage = host.id;
    if (!m_monitor) {
        return;
    }
    if (host.status == Host::Status::dead) {
        m_monitor->stop();
    } else {
        m_monitor->start(host.ip);
    }
}

void InspectorView::stopLivePing() {
    if (!m_pingPage) {
        return;
    }
    m_pingPage.reset();
    if (m_monitor) {
        m_monitor->stop();
    }
}

} // namespace quarry
