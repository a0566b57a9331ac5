#pragma once

#include <QWidget>

namespace quarry {

class AppModel;
class PlainButton;
struct Host;

// The open TCP ports of a host as chips with their service names, each opening the matching
// connection when one is known, and the button that starts a port scan of this host.
class InspectorPortsSection : public QWidget {
    Q_OBJECT

public:
    InspectorPortsSection(const Host& host, AppModel& model, QWidget* parent = nullptr);

    PlainButton* scanButton() const { return m_scanButton; }

private:
    PlainButton* m_scanButton;
};

} // namespace quarry
