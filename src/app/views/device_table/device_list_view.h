#pragma once

#include <optional>
#include <set>

#include "app/views/controls/uniform_row_list_view.h"
#include "app/views/device_table/device_row_painter.h"
#include "app/views/device_table/device_selection.h"
#include "app/views/host_operation.h"

namespace quarry {

class AppModel;
class DeviceRowDelegate;
class DeviceTableModel;

// The scrolling rows of the device list. Qt's own selection is off: the selection is the
// controller's set of hosts, changed here by clicks, Ctrl- and Shift-clicks, the arrow keys and
// Escape; the anchor of Shift ranges is this view's own state. A double click shows the
// inspector; a right click opens the context menu for the selection or for the row alone; a
// click on a service or port chip selects that row alone and opens the connection. Delete
// removes the selected hosts, as the Device menu does.
class DeviceListView : public UniformRowListView {
    Q_OBJECT

public:
    DeviceListView(AppModel& model, DeviceTableModel& rows, QWidget* parent = nullptr);

    DeviceRowDelegate& rowDelegate() const { return *m_delegate; }
    const std::optional<Uuid>& anchor() const { return m_anchor; }
    void dropAnchor() { m_anchor.reset(); }
    // The targets of the context menu the next right click on `row` opens: the selection (none)
    // when the row is selected, else the row's host alone.
    HostOperationTraits::Targets contextTargets(int row) const;
    // The hotspots of a row, in viewport coordinates.
    std::vector<DeviceRowPainter::Hotspot> hotspots(int row) const;
    // Brings the row of `host` into view, selected alone as a plain click would, for the keys
    // coming back to it. A host the list does not show changes nothing.
    void revealRow(const Uuid& host);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    DeviceSelection::State selectionState() const;
    DeviceSelection::Shown shownRows() const;
    void applySelection(DeviceSelection::State state);
    void clickRow(int row, Qt::KeyboardModifiers modifiers, int clickCount);
    bool chipClicked(int row, const QPoint& point);
    void openService(const Host& host, const std::string& entry);
    void openPort(const Host& host, int port);
    void updateHover(const QPoint& point);
    void removeSelection();

    AppModel& m_model;
    DeviceTableModel& m_rows;
    DeviceRowDelegate* m_delegate;
    std::optional<Uuid> m_anchor;
    std::optional<int> m_hoverRow;
    std::optional<std::size_t> m_hoverSpot;
};

} // namespace quarry
