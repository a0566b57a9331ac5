#include "app/views/inspector/inspector_detail_page.h"

#include <QEvent>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

#include "app/bonjour/mdns_discovery.h"
#include "app/bonjour/service_record.h"
#include "app/model/app_model.h"
#include "app/model/device/host_presenter.h"
#include "app/model/run/scan_controller.h"
#include "app/views/controls/commit_field.h"
#include "app/views/controls/keyboard_group.h"
#include "app/views/controls/plain_button.h"
#include "app/views/controls/shown_host.h"
#include "app/views/controls/text_button.h"
#include "app/views/inspector/inspector_action_button.h"
#include "app/views/inspector/inspector_actions_section.h"
#include "app/views/inspector/inspector_header.h"
#include "app/views/inspector/inspector_identity_section.h"
#include "app/views/inspector/inspector_label_editor.h"
#include "app/views/inspector/inspector_ping_section.h"
#include "app/views/inspector/inspector_ports_section.h"
#include "app/views/inspector/inspector_services_section.h"
#include "app/views/inspector/inspector_widgets.h"
#include "core/model/localization.h"
#include "core/report/device_classification.h"
#include "core/report/device_classifier.h"

namespace quarry {

// Kept out of the header, which moc reads: moc predefines `linux`, a case of DeviceType.
struct InspectorDetailPage::Inputs {
    Host host; // cut
    std::string title;
    DeviceClassification estimate;
    bool scanning = false;
    bool portScanInProgress = false;
    std::vector<ServiceRecord> records;
    AppLanguage language = AppLanguage::system;
    bool operator==(const Inputs&) const = default;
};

namespace {

constexpr int kSectionSpacing = 16;
constexpr int kInset = 16;

QVBoxLayout* slot(QVBoxLayout* parent) {
    auto* holder = new QWidget;
    auto* layout = InspectorWidgets::column(holder, kSectionSpacing);
    parent->addWidget(holder);
    return layout;
}

// Takes out what `slot` holds; its widgets stay until the new ones are in place.
void empty(QVBoxLayout* slot, std::vector<QPointer<QWidget>>& leaving) {
    while (QLayoutItem* item = slot->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            leaving.emplace_back(widget);
        }
        delete item;
    }
}

// The widgets go later: one of them may be running the click that led here.
void drop(const std::vector<QPointer<QWidget>>& leaving) {
    for (const QPointer<QWidget>& widget : leaving) {
        if (widget) {
            widget->hide();
            widget->deleteLater();
        }
    }
}

} // namespace

InspectorDetailPage::InspectorDetailPage(AppModel& model, std::shared_ptr<TimerFactory> timers,
                                         QWidget* parent)
    : QScrollArea(parent), m_model(model) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(true);
    viewport()->setAutoFillBackground(false);
    // Tab stops on the page's field and buttons, which the page scrolls into view; a click on
    // the page still takes the keys, so that the arrows scroll it.
    setFocusPolicy(Qt::ClickFocus);

    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("inspectorContent"));
    content->setAutoFillBackground(false);
    auto* column = InspectorWidgets::column(content, kSectionSpacing);
    column->setContentsMargins(kInset, kInset, kInset, kInset);
    m_column = column;
    verticalScrollBar()->installEventFilter(this);

    m_headerSlot = slot(column);
    m_labelEditor = new InspectorLabelEditor(model, std::move(timers));
    m_keys = new KeyboardGroup(KeyboardGroup::TabStops::each, m_labelEditor->field(), this);
    column->addWidget(m_labelEditor);
    column->addWidget(InspectorWidgets::separator());
    m_middleSlot = slot(column);
    m_ping = new InspectorPingSection(model.monitor());
    column->addWidget(m_ping);
    column->addWidget(InspectorWidgets::separator());
    m_actionsSlot = slot(column);
    column->addStretch(1);
    setWidget(content);
}

InspectorDetailPage::~InspectorDetailPage() = default;

bool InspectorDetailPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == verticalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        fitInsetsToScrollBar();
    }
    return QScrollArea::eventFilter(watched, event);
}

// The pane is laid out for its full width: a shown scroll bar takes its room from the right
// inset, not from the sections, so that a long page lays out as a short one does.
void InspectorDetailPage::fitInsetsToScrollBar() {
    const QScrollBar* bar = verticalScrollBar();
    const int right =
        bar->isVisibleTo(this) ? std::max(0, kInset - bar->sizeHint().width()) : kInset;
    m_column->setContentsMargins(kInset, kInset, right, kInset);
}

InspectorDetailPage::Inputs InspectorDetailPage::inputsFor(const Host& host) const {
    Host shown = shownHost(host);
    std::string title = HostPresenter::title(shown, m_model.scan().labels().table());
    return {std::move(shown), std::move(title),
            // From the whole host, as the table's row estimates it.
            DeviceClassifier::assessment(host), m_model.scan().progress().state().isScanning(),
            m_model.scan().progress().portScanStatus().inProgress(),
            m_model.mdns().services(host.ip), Localization::current()};
}

void InspectorDetailPage::showHost(const Host& host) {
    const bool another = !m_host || m_host->id != host.id;
    Inputs inputs = inputsFor(host);
    m_host = inputs.host;
    m_labelEditor->setHost(inputs.host);
    if (!another && m_built && *m_built == inputs) {
        return;
    }
    if (!another && m_built && m_built->title != inputs.title) {
        Inputs retitled = *m_built;
        retitled.title = inputs.title;
        if (retitled == inputs) {
            // A label given or taken: a new page would lay out every section again.
            m_header->setTitle(InspectorWidgets::qs(inputs.title));
            *m_built = std::move(retitled);
            return;
        }
    }
    build(inputs);
    if (another) {
        verticalScrollBar()->setValue(0);
    }
}

void InspectorDetailPage::focusLabelField() {
    m_labelEditor->focusField();
    // Focus given from elsewhere (the list's Return) does not scroll the page as Tab would.
    ensureWidgetVisible(m_labelEditor, 0, kInset);
}

void InspectorDetailPage::rebuild() {
    m_labelEditor->retranslate();
    m_ping->retranslate();
    // The estimate is read again from the whole host, in the new language.
    if (const Host* host = m_host ? m_model.scan().hosts().find(m_host->id) : nullptr) {
        build(inputsFor(*host));
    }
}

void InspectorDetailPage::build(const Inputs& inputs) {
    const Host& host = inputs.host;
    const HostPresenter::Estimate estimate(inputs.estimate);

    std::vector<QPointer<QWidget>> leaving;
    empty(m_headerSlot, leaving);
    m_header = new InspectorHeader(host, estimate, m_model.scan().labels().table());
    m_headerSlot->addWidget(m_header);

    empty(m_middleSlot, leaving);
    m_identity = new InspectorIdentitySection(host, estimate);
    m_middleSlot->addWidget(m_identity);
    m_services = nullptr;
    if (!host.services.empty()) {
        m_middleSlot->addWidget(InspectorWidgets::separator());
        m_services = new InspectorServicesSection(host, m_model);
        m_middleSlot->addWidget(m_services);
    }
    m_middleSlot->addWidget(InspectorWidgets::separator());
    m_ports = new InspectorPortsSection(host, m_model);
    m_middleSlot->addWidget(m_ports);
    m_middleSlot->addWidget(InspectorWidgets::separator());

    empty(m_actionsSlot, leaving);
    m_actions = new InspectorActionsSection(host, m_model);
    m_actionsSlot->addWidget(m_actions);

    // A button that held the focus hands it to its successor before it goes.
    m_keys->setItems(keyItems());
    drop(leaving);

    m_built = std::make_unique<Inputs>(inputs);
}

// The buttons the keyboard reaches, in the order of the page.
std::vector<QAbstractButton*> InspectorDetailPage::keyItems() const {
    std::vector<QAbstractButton*> items{m_ports->scanButton()};
    items.insert(items.end(), m_actions->gridButtons().begin(), m_actions->gridButtons().end());
    for (QAbstractButton* button :
         {m_actions->copyIPButton(), m_actions->copyMACButton(), m_actions->removeButton()}) {
        if (button) {
            items.push_back(button);
        }
    }
    return items;
}

} // namespace quarry
