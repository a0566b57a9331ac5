#pragma once

#include <QWidget>

namespace quarry {

class AppModel;
struct Host;

// The Bonjour services of a host as chips: one per service resolved for its address, or, when
// none is, one per service name the host carries. A chip whose service has a known connection
// opens it when clicked.
class InspectorServicesSection : public QWidget {
    Q_OBJECT

public:
    InspectorServicesSection(const Host& host, AppModel& model, QWidget* parent = nullptr);
};

} // namespace quarry
