#include "app/views/sheets/block_column.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace quarry {

int blockHeight(const QWidget* widget, int width) {
    if (widget->hasHeightForWidth()) {
        return widget->heightForWidth(width);
    }
    return widget->sizeHint().height();
}

BlockColumn::BlockColumn(int margin, int spacing, QWidget* parent)
    : QWidget(parent), m_margin(margin), m_spacing(spacing) {}

void BlockColumn::addBlock(QWidget* block) {
    block->setParent(this);
    block->show();
    m_blocks.push_back(block);
    updateGeometry();
}

int BlockColumn::heightForWidth(int width) const {
    const int inner = std::max(0, width - 2 * m_margin);
    int height = 2 * m_margin;
    for (std::size_t i = 0; i < m_blocks.size(); ++i) {
        height += blockHeight(m_blocks[i], inner) + (i > 0 ? m_spacing : 0);
    }
    return height;
}

QSize BlockColumn::sizeHint() const {
    const int width = m_viewport ? m_viewport->width() : 400;
    return {width, heightForWidth(width)};
}

void BlockColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int inner = std::max(0, width() - 2 * m_margin);
    int y = m_margin;
    for (auto* block : m_blocks) {
        const int height = blockHeight(block, inner);
        block->setGeometry(m_margin, y, inner, height);
        y += height + m_spacing;
    }
}

void BlockColumn::placeIn(QScrollArea* area) {
    area->setWidgetResizable(false);
    area->setWidget(this);
    m_viewport = area->viewport();
    m_viewport->installEventFilter(this);
    fitViewport();
}

bool BlockColumn::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_viewport && event->type() == QEvent::Resize) {
        fitViewport();
    }
    return false;
}

void BlockColumn::fitViewport() {
    const int width = m_viewport->width();
    resize(width, std::max(m_viewport->height(), heightForWidth(width)));
}

} // namespace quarry
