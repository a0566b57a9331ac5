#pragma once

#include <QRectF>
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "app/views/device_table/device_column_layout.h"
#include "app/views/device_table/device_row.h"

class QPainter;

namespace quarry {

// Draws a DeviceRow across the table's column frames, and tells what stands under a point:
// the status dot, the type symbol, the change badge and the chips have tooltips, and the chips
// with an action are clickable. Drawing and hit-testing share one layout pass, so they never
// disagree.
class DeviceRowPainter {
public:
    struct Hotspot {
        enum class Kind {
            statusDot,
            typeSymbol,
            changeBadge,
            serviceChip,
            portChip,
        };
        Kind kind;
        QRectF rect;
        std::string help;
        bool hasAction = false;
        std::string serviceEntry = {}; // for a service chip
        int port = 0;                  // for a port chip
    };

    static constexpr qreal kRowHeight = 30;

    // Paints the row into `rect` (the whole row). `hovered` is the index of the hovered
    // hotspot, drawn filled when it is a chip with an action.
    static void paint(QPainter& painter, const DeviceRow& row,
                      const std::vector<DeviceCellFrame>& frames, const QRectF& rect,
                      std::optional<std::size_t> hovered = std::nullopt);
    static std::vector<Hotspot>
    hotspots(const DeviceRow& row, const std::vector<DeviceCellFrame>& frames, const QRectF& rect);
    // The hotspot under `point`, as an index into hotspots().
    static std::optional<std::size_t> hotspotAt(const std::vector<Hotspot>& spots,
                                                const QPointF& point);
};

} // namespace quarry
