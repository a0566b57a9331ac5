#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace quarry::testing {

// Counts the layout requests that reach a widget: each is a layout pass of it and its children.
class LayoutRequests : public QObject {
public:
    explicit LayoutRequests(QWidget& widget) { widget.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count += event->type() == QEvent::LayoutRequest;
        return false;
    }
};

} // namespace quarry::testing
