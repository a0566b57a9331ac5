#include "app/views/device_table/device_list_view.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>

#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/model/device/host_actions.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/theme.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/controls/outside_text.h"
#include "app/views/device_table/device_column_layout.h"
#include "app/views/device_table/device_context_menu.h"
#include "app/views/device_table/device_row_delegate.h"
#include "app/views/device_table/device_table_model.h"
#include "app/views/host_operation.h"
#include "app/views/theme_color.h"

namespace quarry {

DeviceListView::DeviceListView(AppModel& model, DeviceTableModel& rows, QWidget* parent)
    : UniformRowListView(int(DeviceRowPainter::kRowHeight), parent), m_model(model), m_rows(rows),
      m_delegate(new DeviceRowDelegate(rows, this)) {
    setModel(&rows);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    // Not Qt's click focus, which any mouse button gives: only a primary click takes the keys
    // (clickRow), so a secondary click leaves them where the user was typing.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    FocusRing::attachToPane(this);
    setMouseTracking(true);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, toQColor(Theme::background));
    colours.setColor(QPalette::Window, toQColor(Theme::background));
    setPalette(colours);
    viewport()->setAutoFillBackground(true);
}

DeviceSelection::State DeviceListView::selectionState() const {
    return {m_model.scan().hosts().selection(), m_anchor};
}

DeviceSelection::Shown DeviceListView::shownRows() const {
    return {m_rows.shownIds(), m_rows.shownPositions()};
}

void DeviceListView::applySelection(DeviceSelection::State state) {
    m_anchor = state.anchor;
    m_model.scan().hosts().setSelectedPositions(std::move(state.selection));
}

HostOperationTraits::Targets DeviceListView::contextTargets(int row) const {
    const Uuid& id = m_rows.shownIds().at(static_cast<std::size_t>(row));
    if (m_model.scan().hosts().isSelected(id)) {
        return std::nullopt;
    }
    return std::set<Uuid>{id};
}

std::vector<DeviceRowPainter::Hotspot> DeviceListView::hotspots(int row) const {
    QRect rect = visualRect(m_rows.index(row, 0));
    rect.setWidth(std::min(rect.width(), viewport()->width()));
    return DeviceRowPainter::hotspots(
        m_rows.deviceRow(row), layoutColumns(m_delegate->columns(), rect.width()), QRectF(rect));
}

void DeviceListView::revealRow(const Uuid& host) {
    m_rows.sync();
    const auto& ids = m_rows.shownIds();
    const auto found = std::find(ids.begin(), ids.end(), host);
    if (found == ids.end()) {
        return;
    }
    const auto& hosts = m_model.scan().hosts();
    if (hosts.selection().size() != 1 || !hosts.isSelected(host)) {
        m_anchor = host;
        m_model.scan().hosts().setSelection({host});
    }
    scrollTo(m_rows.index(static_cast<int>(found - ids.begin()), 0), EnsureVisible);
}

// --- Mouse -------------------------------------------------------------------------------------

void DeviceListView::clickRow(int row, Qt::KeyboardModifiers modifiers, int clickCount) {
    setFocus(Qt::MouseFocusReason);
    const auto result = DeviceSelection::click(
        selectionState(), shownRows(), static_cast<std::size_t>(row),
        {modifiers.testFlag(Qt::ControlModifier), modifiers.testFlag(Qt::ShiftModifier)},
        clickCount);
    applySelection(result.state);
    if (result.showInspector && !m_model.presentation().showInspector()) {
        m_model.presentation().setShowInspector(true);
    }
}

bool DeviceListView::chipClicked(int row, const QPoint& point) {
    const auto spots = hotspots(row);
    const auto hit = DeviceRowPainter::hotspotAt(spots, point);
    if (!hit || !spots[*hit].hasAction) {
        return false;
    }
    const auto& spot = spots[*hit];
    const Host host = m_rows.host(row);
    // The chip's row alone is selected; the anchor stays.
    m_model.scan().hosts().setSelection({host.id});
    if (spot.kind == DeviceRowPainter::Hotspot::Kind::serviceChip) {
        openService(host, spot.serviceEntry);
    } else if (spot.kind == DeviceRowPainter::Hotspot::Kind::portChip) {
        openPort(host, spot.port);
    }
    return true;
}

void DeviceListView::openService(const Host& host, const std::string& entry) {
    std::optional<int> port;
    for (const auto& record : m_model.mdns().services(host.ip)) {
        if (record.displayType == entry) {
            if (record.port) {
                port = *record.port;
            }
            break;
        }
    }
    if (const auto choice = HostActions::action(entry, port)) {
        m_model.hostActions().open(choice->connection, host.ip, choice->port);
    }
}

void DeviceListView::openPort(const Host& host, int port) {
    if (const auto choice = HostActions::actionForPort(port)) {
        m_model.hostActions().open(choice->connection, host.ip, choice->port);
    }
}

void DeviceListView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        if (event->button() == Qt::LeftButton) {
            setFocus(Qt::MouseFocusReason);
        }
        event->accept();
        return;
    }
    if (chipClicked(index.row(), event->position().toPoint())) {
        event->accept();
        return;
    }
    clickRow(index.row(), event->modifiers(), 1);
    event->accept();
}

void DeviceListView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void DeviceListView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid()) {
        clickRow(index.row(), event->modifiers(), 2);
    }
    event->accept();
}

void DeviceListView::mouseMoveEvent(QMouseEvent* event) {
    updateHover(event->position().toPoint());
    event->accept();
}

void DeviceListView::leaveEvent(QEvent* event) {
    updateHover(QPoint(-1, -1));
    UniformRowListView::leaveEvent(event);
}

void DeviceListView::updateHover(const QPoint& point) {
    const QModelIndex index = indexAt(point);
    std::optional<int> row;
    std::optional<std::size_t> spot;
    if (index.isValid()) {
        const auto spots = hotspots(index.row());
        const auto hit = DeviceRowPainter::hotspotAt(spots, point);
        if (hit && spots[*hit].hasAction) {
            row = index.row();
            spot = hit;
        }
    }
    if (row == m_hoverRow && spot == m_hoverSpot) {
        return;
    }
    m_hoverRow = row;
    m_hoverSpot = spot;
    m_delegate->setHover(row, spot);
    if (spot) {
        viewport()->setCursor(Qt::PointingHandCursor);
    } else {
        viewport()->unsetCursor();
    }
    viewport()->update();
}

void DeviceListView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid()) {
        return;
    }
    DeviceContextMenu menu(m_model, contextTargets(index.row()), this);
    menu.exec(event->globalPos());
}

bool DeviceListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const auto spots = hotspots(index.row());
            if (const auto hit = DeviceRowPainter::hotspotAt(spots, help->pos())) {
                QToolTip::showText(help->globalPos(), plainToolTip(spots[*hit].help), viewport(),
                                   spots[*hit].rect.toAlignedRect());
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return UniformRowListView::viewportEvent(event);
}

// --- Keys --------------------------------------------------------------------------------------

// Delete on the list does what the Device menu's removal does; the menu keeps its own key.
void DeviceListView::removeSelection() {
    const auto& remove = hostOperation(HostOperation::remove);
    if (remove.isEnabled(HostOperationFacts::of(m_model))) {
        remove.run(m_model);
    }
}

void DeviceListView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        applySelection(DeviceSelection::cleared(selectionState()));
        event->accept();
        return;
    }
    if (key == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        removeSelection();
        event->accept();
        return;
    }
    if (key != Qt::Key_Up && key != Qt::Key_Down) {
        UniformRowListView::keyPressEvent(event);
        return;
    }
    m_rows.sync();
    const auto moved =
        DeviceSelection::move(selectionState(), shownRows(), key == Qt::Key_Up ? -1 : +1,
                              event->modifiers().testFlag(Qt::ShiftModifier));
    if (!moved) {
        event->ignore();
        return;
    }
    // Holding the key does not repeat the move.
    if (!event->isAutoRepeat()) {
        applySelection(moved->state);
        scrollTo(m_rows.index(static_cast<int>(moved->targetRow), 0), EnsureVisible);
    }
    event->accept();
}

} // namespace quarry
