#pragma once

#include <QWidget>

namespace quarry {

struct Host;
namespace HostPresenter {
class Estimate;
}

// What is known of a host's names, addresses, vendor, service title, latency and TTL, one row
// per value present, then the estimated device type with its first five reasons.
class InspectorIdentitySection : public QWidget {
    Q_OBJECT

public:
    InspectorIdentitySection(const Host& host, const HostPresenter::Estimate& estimate,
                             QWidget* parent = nullptr);

    // The label column's width, shared by every row.
    static constexpr int kLabelWidth = 82;
};

} // namespace quarry
