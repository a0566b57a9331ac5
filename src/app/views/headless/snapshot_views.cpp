#include "app/views/headless/snapshot_views.h"

#include <QWidget>

namespace quarry {

using View = OffscreenSnapshot::View;

std::unique_ptr<QWidget> makeSnapshotView(View view, AppModel& model) {
    (void)model;
    switch (view) {
    case View::welcome:
    case View::results:
    case View::about:
    case View::help:
    case View::shortcuts:
        return nullptr;
    }
    return nullptr;
}

std::string missingViewName(View view) {
    switch (view) {
    case View::welcome:
    case View::results:
        return "main window";
    case View::about:
        return "About sheet";
    case View::help:
        return "user guide";
    case View::shortcuts:
        return "keyboard-shortcuts sheet";
    }
    return {};
}

} // namespace quarry
