#include "app/views/window/window_regions.h"

#include "app/views/device_table/device_list.h"
#include "app/views/inspector/inspector_view.h"
#include "app/views/window/region_placeholder.h"

namespace quarry {

QWidget* makeTopBar(AppModel&, MenuCommands&) {
    auto* placeholder = new RegionPlaceholder(QStringLiteral("TopBar"), QSize(960, 44));
    placeholder->setFixedHeight(44);
    return placeholder;
}

QWidget* makeSidebar(AppModel&, MenuCommands&) {
    return new RegionPlaceholder(QStringLiteral("SidebarView"), QSize(222, 400));
}

QWidget* makeDeviceList(AppModel& model, MenuCommands&) {
    return new DeviceList(model);
}

QWidget* makeInspector(AppModel& model, MenuCommands&) {
    return new InspectorView(model);
}

QWidget* makeStatusBar(AppModel&, MenuCommands&) {
    auto* placeholder = new RegionPlaceholder(QStringLiteral("StatusBar"), QSize(960, 26));
    placeholder->setFixedHeight(26);
    return placeholder;
}

} // namespace quarry
