#pragma once

#include "app/views/offscreen/offscreen_snapshot.h"

#include <memory>
#include <string>

class QWidget;

namespace quarry {

class AppModel;

// The widgets the offscreen pictures draw, made afresh for each picture and owned by the
// caller: the main window's content for `model`, or a sheet with closures that do nothing and
// its first state. Nothing when that view is not part of this build; `missingViewName` says
// which one, for the error line.
std::unique_ptr<QWidget> makeSnapshotView(OffscreenSnapshot::View view, AppModel& model);
std::string missingViewName(OffscreenSnapshot::View view);

} // namespace quarry
