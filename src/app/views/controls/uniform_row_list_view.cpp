#include "app/views/controls/uniform_row_list_view.h"

#include <QAccessible>
#include <QHoverEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStylePainter>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace quarry {

namespace {

// Rounds towards minus infinity, so that a point above the first row is not taken for it.
int floorDivide(int value, int divisor) {
    const int quotient = value / divisor;
    return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}

void announce(QObject* view, QAccessible::Event kind, const QModelIndex& row) {
    if (!row.isValid() || !QAccessible::isActive()) {
        return;
    }
    QAccessibleEvent event(view, kind);
    event.setChild(row.row());
    QAccessible::updateAccessibility(&event);
}

} // namespace

UniformRowListView::UniformRowListView(int rowHeight, QWidget* parent)
    : QListView(parent), m_rowHeight(std::max(1, rowHeight)) {
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

int UniformRowListView::rowCount() const {
    const QAbstractItemModel* rows = model();
    if (rows == nullptr || rows->columnCount(rootIndex()) <= 0) {
        return 0;
    }
    return rows->rowCount(rootIndex());
}

QModelIndex UniformRowListView::rowIndex(int row) const {
    return model()->index(row, modelColumn(), rootIndex());
}

QRect UniformRowListView::rowRect(int row) const {
    return {0, row * m_rowHeight, std::max(1, viewport()->width()), m_rowHeight};
}

// The rows met by `area` (whole-list coordinates) as Qt's list finds them: from the row at the
// area's top to the row at its bottom, the last row also for an area that starts just past it.
UniformRowListView::RowSpan UniformRowListView::rowsCrossing(QRect area) const {
    area = area.normalized();
    const int count = rowCount();
    if (count <= 0 || area.right() < 0 || area.top() > count * m_rowHeight) {
        return {};
    }
    return {std::clamp(floorDivide(area.top(), m_rowHeight), 0, count - 1),
            std::min(count - 1, floorDivide(area.bottom(), m_rowHeight))};
}

// Qt's list answers where a row is only once a pending layout is done, which may change the
// scroll position; so does this one, whose layout costs nothing.
void UniformRowListView::layOutIfPending() const {
    const_cast<UniformRowListView*>(this)->executeDelayedItemsLayout();
}

QRect UniformRowListView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        index.column() != modelColumn() || index.row() >= rowCount()) {
        return {};
    }
    layOutIfPending();
    return rowRect(index.row()).translated(-horizontalOffset(), -verticalOffset());
}

QModelIndex UniformRowListView::indexAt(const QPoint& point) const {
    layOutIfPending();
    const RowSpan rows =
        rowsCrossing(QRect(point.x() + horizontalOffset(), point.y() + verticalOffset(), 1, 1));
    if (rows.isEmpty()) {
        return {};
    }
    const QModelIndex index = rowIndex(rows.last);
    return visualRect(index).contains(point) ? index : QModelIndex();
}

void UniformRowListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (index.parent() != rootIndex() || index.column() != modelColumn()) {
        return;
    }
    const QRect rect = visualRect(index);
    if (!rect.isValid()) {
        return;
    }
    if (hint == EnsureVisible && viewport()->rect().contains(rect)) {
        viewport()->update(rect);
        return;
    }
    verticalScrollBar()->setValue(verticalScrollValueFor(rect, hint));
}

int UniformRowListView::verticalScrollValueFor(const QRect& rect, ScrollHint hint) const {
    const QRect area = viewport()->rect();
    const bool above = hint == EnsureVisible && rect.top() < area.top();
    const bool below = hint == EnsureVisible && rect.bottom() > area.bottom();
    int value = verticalScrollBar()->value();
    if (hint == PositionAtTop || above) {
        value += rect.top();
    } else if (hint == PositionAtBottom || below) {
        value += std::min(rect.top(), rect.bottom() - area.height() + 1);
    } else if (hint == PositionAtCenter) {
        value += rect.top() - (area.height() - rect.height()) / 2;
    }
    return value;
}

// No pass over the rows: the scroll range follows from their number.
void UniformRowListView::doItemsLayout() {
    const State before = state();
    setState(ExpandingState);
    QAbstractItemView::doItemsLayout();
    setState(before);
}

void UniformRowListView::updateGeometries() {
    const int rows = rowCount();
    if (geometry().isEmpty() || rows <= 0) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
    } else {
        const qint64 height = qint64(rows) * m_rowHeight;
        QScrollBar* bar = verticalScrollBar();
        bar->setSingleStep(m_rowHeight);
        bar->setPageStep(viewport()->height());
        bar->setRange(0, int(std::min<qint64>(height - viewport()->height(), INT_MAX)));
        horizontalScrollBar()->setPageStep(viewport()->width());
    }
    QAbstractItemView::updateGeometries();
    // The scroll bar shows or hides for its new range now, not in a later turn, as with Qt's
    // list; setting the margins lays out the scroll area.
    setViewportMargins(viewportMargins());
    horizontalScrollBar()->setRange(0, 0);
}

// Rows keep their height whatever they show, so changed rows are only repainted, and only those
// in view are passed on: Qt works out the place of each changed row, a million of them when
// every title changes.
void UniformRowListView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                     const QList<int>& roles) {
    const int firstInView = std::max(0, verticalOffset() / m_rowHeight - 1);
    const int lastInView = (verticalOffset() + viewport()->height()) / m_rowHeight + 1;
    const int first = std::max(topLeft.row(), firstInView);
    const int last = std::min(bottomRight.row(), lastInView);
    if (first > last) {
        return;
    }
    QAbstractItemView::dataChanged(topLeft.siblingAtRow(first), bottomRight.siblingAtRow(last),
                                   roles);
}

void UniformRowListView::paintEvent(QPaintEvent* event) {
    if (itemDelegate() == nullptr) {
        return;
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    QStylePainter painter(viewport());
    const RowSpan rows =
        rowsCrossing(event->rect().translated(horizontalOffset(), verticalOffset()));
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QItemSelectionModel* selections = selectionModel();
    const QStyle::State state = option.state;
    const bool enabled = state.testFlag(QStyle::State_Enabled);
    for (int row = rows.first; row <= rows.last; ++row) {
        const QModelIndex index = rowIndex(row);
        option.rect = visualRect(index);
        option.rect.setWidth(std::min(viewport()->width(), option.rect.width()));
        option.state = state;
        option.state.setFlag(QStyle::State_Selected,
                             selections != nullptr && selections->isSelected(index));
        if (enabled) {
            const bool rowEnabled = index.flags().testFlag(Qt::ItemIsEnabled);
            option.state.setFlag(QStyle::State_Enabled, rowEnabled);
            option.palette.setCurrentColorGroup(rowEnabled ? QPalette::Normal : QPalette::Disabled);
        }
        option.state.setFlag(QStyle::State_HasFocus, focus && current == index);
        option.state.setFlag(QStyle::State_MouseOver, index == m_hover);
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

// The hovered row, as Qt's list gives it to the delegate.
bool UniformRowListView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverMove:
    case QEvent::HoverEnter:
        m_hover = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        m_hover = QPersistentModelIndex();
        break;
    default:
        break;
    }
    return QListView::viewportEvent(event);
}

void UniformRowListView::scrollContentsBy(int dx, int dy) {
    scrollDirtyRegion(dx, dy);
    viewport()->scroll(dx, dy);
}

QModelIndex UniformRowListView::moveCursor(CursorAction cursorAction,
                                           Qt::KeyboardModifiers modifiers) {
    const int count = rowCount();
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return count > 0 ? rowIndex(0) : QModelIndex();
    }
    const int row = current.row();
    switch (cursorAction) {
    case MoveUp:
    case MovePrevious:
        return row > 0 ? rowIndex(row - 1) : current;
    case MoveDown:
    case MoveNext:
        return row + 1 < count ? rowIndex(row + 1) : current;
    case MoveHome:
        return rowIndex(0);
    case MoveEnd:
        return rowIndex(count - 1);
    case MovePageUp:
        return pageUpFrom(current, modifiers);
    case MovePageDown:
        return pageDownFrom(current, modifiers);
    case MoveLeft:
    case MoveRight:
        // Rows span the width: none lies beside another.
        break;
    }
    return current;
}

// Every row spans the same columns, so the nearest is the one whose middle is nearest in height,
// the first of two as near.
QModelIndex UniformRowListView::closestRow(const QRect& target, RowSpan candidates) const {
    int shortest = INT_MAX;
    int closest = -1;
    for (int row = candidates.first; row <= candidates.last; ++row) {
        const int distance = std::abs(rowRect(row).center().y() - target.center().y());
        if (distance < shortest) {
            shortest = distance;
            closest = row;
        }
    }
    return closest < 0 ? QModelIndex() : rowIndex(closest);
}

// The row a page above: a probe a row high starts a viewport higher and moves down a pixel at a
// time to the first row whose top is less than a page above the current row's bottom.
QModelIndex UniformRowListView::pageUpFrom(const QModelIndex& current,
                                           Qt::KeyboardModifiers modifiers) {
    const int viewHeight = viewport()->height();
    const QRect start = rowRect(current.row());
    if (start.height() >= viewHeight) {
        return moveCursor(MoveUp, modifiers);
    }
    QRect probe = start;
    probe.moveTop(start.top() - viewHeight + 1);
    if (probe.top() < probe.height()) {
        probe.setTop(0);
        probe.setBottom(1);
    }
    QModelIndex found;
    while (!found.isValid() || rowRect(found.row()).top() <= start.bottom() - viewHeight ||
           probe.top() <= 0) {
        probe.translate(0, 1);
        if (probe.bottom() <= 0) {
            return current;
        }
        found = closestRow(start, rowsCrossing(probe));
    }
    return found;
}

// The row a page below: a probe a row high starts a viewport lower (at the end at most) and moves
// up a pixel at a time to the first row whose bottom is less than a page below the current
// row's top.
QModelIndex UniformRowListView::pageDownFrom(const QModelIndex& current,
                                             Qt::KeyboardModifiers modifiers) {
    const int viewHeight = viewport()->height();
    const int listHeight = rowCount() * m_rowHeight;
    const QRect start = rowRect(current.row());
    if (start.height() >= viewHeight) {
        return moveCursor(MoveDown, modifiers);
    }
    QRect probe = start;
    probe.moveTop(start.top() + viewHeight - 1);
    if (probe.bottom() > listHeight - probe.height()) {
        probe.setTop(listHeight - 1);
        probe.setBottom(listHeight);
    }
    QModelIndex found;
    while (!found.isValid() || rowRect(found.row()).bottom() >= viewHeight + start.top() ||
           probe.bottom() > listHeight) {
        probe.translate(0, -1);
        if (probe.top() >= listHeight) {
            return current;
        }
        found = closestRow(start, rowsCrossing(probe));
    }
    return found;
}

void UniformRowListView::setSelection(const QRect& rect,
                                      QItemSelectionModel::SelectionFlags command) {
    if (selectionModel() == nullptr) {
        return;
    }
    const RowSpan rows = rowsCrossing(rect.translated(horizontalOffset(), verticalOffset()));
    QItemSelection selection;
    if (!rows.isEmpty()) {
        selection.select(rowIndex(rows.first), rowIndex(rows.last));
    }
    selectionModel()->select(selection, command);
}

// Qt's list names the row to assistive tools by the row places this view does not keep.
void UniformRowListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    announce(this, QAccessible::Focus, current);
}

void UniformRowListView::selectionChanged(const QItemSelection& selected,
                                          const QItemSelection& deselected) {
    if (QAccessible::isActive()) {
        announce(this, QAccessible::SelectionAdd,
                 selected.isEmpty() ? QModelIndex() : QModelIndex(selected.first().topLeft()));
        announce(this, QAccessible::SelectionRemove,
                 deselected.isEmpty() ? QModelIndex() : QModelIndex(deselected.first().topLeft()));
    }
    QAbstractItemView::selectionChanged(selected, deselected);
}

} // namespace quarry
