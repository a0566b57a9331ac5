#pragma once

class QWidget;

namespace quarry {

class AppModel;
class MenuCommands;

// The regions of the main window around the list area, each made for one build of the window's
// content (a change of language makes them again).
QWidget* makeTopBar(AppModel& model, MenuCommands& commands);
QWidget* makeSidebar(AppModel& model, MenuCommands& commands);    // 222 wide
QWidget* makeDeviceList(AppModel& model, MenuCommands& commands); // fills the list area
QWidget* makeInspector(AppModel& model, MenuCommands& commands);  // 300 wide
QWidget* makeStatusBar(AppModel& model, MenuCommands& commands);

} // namespace quarry
