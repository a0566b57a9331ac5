#pragma once

#include <QWidget>

#include "core/model/mac_address.h"

namespace quarry {

class Chip;
class LineLimitedLabel;
class StatusDot;
class TypeTile;
struct Host;
namespace HostPresenter {
class Estimate;
}

// The top of a host's page: the type tile, then the title (label, name or address), the
// address, and a status line of a coloured dot, the state, the estimated type and the role.
class InspectorHeader : public QWidget {
    Q_OBJECT

public:
    InspectorHeader(const Host& host, const HostPresenter::Estimate& estimate,
                    const LabelTable& labels, QWidget* parent = nullptr);

    // A label given or taken changes the title alone.
    void setTitle(const QString& title);

    TypeTile* tile() const { return m_tile; }
    LineLimitedLabel* titleLabel() const { return m_title; }
    StatusDot* dot() const { return m_dot; }
    // Nothing for a host without a role.
    Chip* roleChip() const { return m_role; }

private:
    TypeTile* m_tile;
    LineLimitedLabel* m_title;
    StatusDot* m_dot;
    Chip* m_role = nullptr;
};

} // namespace quarry
