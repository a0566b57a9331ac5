#include "app/views/flow_layout.h"

#include <QWidget>

#include <algorithm>

namespace quarry {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), m_spacing(spacing) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

QSize FlowLayout::fittingSize(const std::vector<QSize>& items, std::optional<int> width,
                              int spacing) {
    const int available = width.value_or(kDefaultWidth);
    int x = 0;
    int rowHeight = 0;
    int finishedRows = 0;
    for (const QSize& item : items) {
        if (x + item.width() > available && x > 0) {
            finishedRows += rowHeight + spacing;
            rowHeight = 0;
            x = 0;
        }
        rowHeight = std::max(rowHeight, item.height());
        x += item.width() + spacing;
    }
    return {available, finishedRows + rowHeight};
}

std::vector<QRect> FlowLayout::placements(const std::vector<QSize>& items, const QRect& bounds,
                                          int spacing, bool centred) {
    // QRect::right() is one short of the edge; the edge is left + width.
    const int minX = bounds.x();
    const int maxX = bounds.x() + bounds.width();
    int x = minX;
    int y = bounds.y();
    int rowHeight = 0;
    std::size_t rowStart = 0;
    std::vector<QRect> result;
    result.reserve(items.size());
    // Moves the row that ends at `rowEnd` to the middle of the bounds.
    auto centreRow = [&](std::size_t rowEnd) {
        if (!centred || rowEnd == rowStart) {
            return;
        }
        const int shift = (maxX - result[rowEnd - 1].x() - result[rowEnd - 1].width()) / 2;
        for (std::size_t i = rowStart; i < rowEnd; ++i) {
            result[i].translate(std::max(0, shift), 0);
        }
    };
    for (const QSize& item : items) {
        if (maxX < x + item.width() && x > minX) {
            centreRow(result.size());
            rowStart = result.size();
            x = minX;
            y += rowHeight + spacing;
            rowHeight = 0;
        }
        result.emplace_back(QPoint(x, y), item);
        rowHeight = std::max(rowHeight, item.height());
        x += item.width() + spacing;
    }
    centreRow(result.size());
    return result;
}

void FlowLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
}

int FlowLayout::count() const {
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    return m_items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size()) {
        return nullptr;
    }
    return m_items.takeAt(index);
}

int FlowLayout::spacing() const {
    return m_spacing;
}

void FlowLayout::setSpacing(int spacing) {
    m_spacing = spacing;
    invalidate();
}

void FlowLayout::setRowsCentred(bool centred) {
    m_rowsCentred = centred;
    invalidate();
}

Qt::Orientations FlowLayout::expandingDirections() const {
    return Qt::Horizontal;
}

bool FlowLayout::hasHeightForWidth() const {
    return true;
}

int FlowLayout::heightForWidth(int width) const {
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right();
    return fittingSize(itemSizes(), inner, m_spacing).height() + margins.top() + margins.bottom();
}

QSize FlowLayout::sizeHint() const {
    const QMargins margins = contentsMargins();
    const QSize inner = fittingSize(itemSizes(), std::nullopt, m_spacing);
    return inner.grownBy(margins);
}

QSize FlowLayout::minimumSize() const {
    // Wider items overflow rather than widen the container.
    const QMargins margins = contentsMargins();
    return QSize(0, 0).grownBy(margins);
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const QRect inner = rect.marginsRemoved(contentsMargins());
    std::vector<QSize> sizes;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            QSize size = item->sizeHint();
            size.setWidth(
                std::max(item->minimumSize().width(), std::min(size.width(), inner.width())));
            sizes.push_back(size);
        }
    }
    const std::vector<QRect> places = placements(sizes, inner, m_spacing, m_rowsCentred);
    std::size_t next = 0;
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            item->setGeometry(places[next++]);
        }
    }
}

std::vector<QSize> FlowLayout::itemSizes() const {
    std::vector<QSize> sizes;
    sizes.reserve(std::size_t(m_items.size()));
    // Hidden widgets take no place and no spacing.
    for (QLayoutItem* item : m_items) {
        if (!item->isEmpty()) {
            sizes.push_back(item->sizeHint());
        }
    }
    return sizes;
}

} // namespace quarry
