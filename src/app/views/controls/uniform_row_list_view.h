#pragma once

#include <QListView>
#include <QPersistentModelIndex>

namespace quarry {

// A list view whose rows are all one height and as wide as the view, one under the other: row r
// lies at y = r * rowHeight. Qt's list view keeps the place of every row and works them all out
// again whenever rows come or go, the model resets or the view resizes, a pass over a million
// rows; this one works out a row's place from its number, so laying the list out, painting it
// and finding a row under a point cost the same for ten rows or a million.
//
// It shows, scrolls and moves its current row as Qt's list view does with uniform item sizes,
// per-pixel scrolling, no spacing, no wrapping, no grid, left to right and without a horizontal
// scroll bar (the constructor sets these). It knows no hidden rows (setRowHidden) and no
// per-row item sizes; rectForIndex() and visualIndex() of the base, which read its row places,
// are not to be used.
class UniformRowListView : public QListView {
    Q_OBJECT

public:
    explicit UniformRowListView(int rowHeight, QWidget* parent = nullptr);

    int rowHeight() const { return m_rowHeight; }

    QRect visualRect(const QModelIndex& index) const override;
    QModelIndex indexAt(const QPoint& point) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    void doItemsLayout() override;

protected:
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void updateGeometries() override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected,
                          const QItemSelection& deselected) override;

private:
    // Rows first to last; none when first > last.
    struct RowSpan {
        int first = 0;
        int last = -1;
        bool isEmpty() const { return first > last; }
    };

    int rowCount() const;
    QModelIndex rowIndex(int row) const;
    // A row's rectangle in the coordinates of the whole list (not scrolled).
    QRect rowRect(int row) const;
    RowSpan rowsCrossing(QRect area) const;
    QModelIndex closestRow(const QRect& target, RowSpan candidates) const;
    QModelIndex pageUpFrom(const QModelIndex& current, Qt::KeyboardModifiers modifiers);
    QModelIndex pageDownFrom(const QModelIndex& current, Qt::KeyboardModifiers modifiers);
    int verticalScrollValueFor(const QRect& rect, ScrollHint hint) const;
    void layOutIfPending() const;

    int m_rowHeight;
    QPersistentModelIndex m_hover;
};

} // namespace quarry
