#include "app/views/window/window_regions.h"

#include "app/views/chrome/sidebar_view.h"
#include "app/views/chrome/status_bar.h"
#include "app/views/chrome/top_bar.h"
#include "app/views/device_table/device_list.h"
#include "app/views/inspector/inspector_view.h"

namespace quarry {

QWidget* makeTopBar(AppModel& model, MenuCommands&) {
    return new TopBar(model);
}

QWidget* makeSidebar(AppModel& model, MenuCommands&) {
    return new SidebarView(model);
}

QWidget* makeDeviceList(AppModel& model, MenuCommands&) {
    return new DeviceList(model);
}

QWidget* makeInspector(AppModel& model, MenuCommands&) {
    return new InspectorView(model);
}

QWidget* makeStatusBar(AppModel& model, MenuCommands&) {
    return new StatusBar(model);
}

} // namespace quarry
