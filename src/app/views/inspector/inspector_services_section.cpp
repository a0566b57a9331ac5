#include "app/views/inspector/inspector_services_section.h"

#include <QVBoxLayout>

#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/device/host_actions.h"
#include "app/model/device/host_presenter.h"
#include "app/model/window/theme.h"
#include "app/views/controls/action_chip.h"
#include "app/views/controls/outside_text.h"
#include "app/views/controls/section_header.h"
#include "app/views/flow_layout.h"
#include "app/views/inspector/inspector_widgets.h"
#include "app/views/theme_color.h"
#include "core/model/localization.h"

namespace quarry {

namespace {

using InspectorWidgets::qs;

std::optional<int> portOf(const ServiceRecord& record) {
    if (record.port) {
        return int(*record.port);
    }
    return std::nullopt;
}

ActionChip* chip(const std::string& text) {
    auto* chip = new ActionChip(qs(HostPresenter::chipText(text)), toQColor(Theme::bonjour));
    chip->setObjectName(QStringLiteral("serviceChip"));
    return chip;
}

void makeOpener(ActionChip* chip, AppModel& model, const std::string& ip,
                const HostActions::Choice& choice) {
    chip->setAction(
        [&model, ip, choice] { model.hostActions().open(choice.connection, ip, choice.port); });
}

ActionChip* recordChip(const ServiceRecord& record, const std::string& ip, AppModel& model) {
    auto* result = chip(HostPresenter::serviceChipText(record));
    if (const auto choice = HostActions::action(record.displayType, portOf(record))) {
        result->setHelp(qs(HostPresenter::openTooltip(choice->connection, choice->port)));
        makeOpener(result, model, ip, *choice);
    } else {
        result->setHelp(plainToolTip(qs(record.serviceType)));
    }
    return result;
}

ActionChip* nameChip(const std::string& name, const std::string& ip, AppModel& model) {
    const std::string text = MDNSDiscovery::displayService(name);
    auto* result = chip(text);
    if (const auto choice = HostActions::action(name, std::nullopt)) {
        result->setHelp(qs(HostPresenter::openTooltip(choice->connection, std::nullopt)));
        makeOpener(result, model, ip, *choice);
    } else {
        result->setHelp(plainToolTip(qs(text)));
    }
    return result;
}

} // namespace

InspectorServicesSection::InspectorServicesSection(const Host& host, AppModel& model,
                                                   QWidget* parent)
    : QWidget(parent) {
    auto* layout = InspectorWidgets::column(this, 8);
    layout->addWidget(new SectionHeader(qs(L("Services Bonjour", "Bonjour Services"))));
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 5);
    const auto records = model.mdns().services(host.ip);
    for (const auto& record : records) {
        flow->addWidget(recordChip(record, host.ip, model));
    }
    if (records.empty()) {
        for (const auto& name : host.services) {
            flow->addWidget(nameChip(name, host.ip, model));
        }
    }
    layout->addWidget(chips);
}

} // namespace quarry
