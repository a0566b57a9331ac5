#include "app/views/controls/layout_boundary.h"

#include <QEvent>

namespace quarry {

LayoutBoundary::LayoutBoundary(QWidget* parent) : QWidget(parent), m_content(new QWidget(this)) {}

QSize LayoutBoundary::sizeHint() const {
    return m_content->sizeHint();
}

QSize LayoutBoundary::minimumSizeHint() const {
    return m_content->minimumSizeHint();
}

bool LayoutBoundary::event(QEvent* event) {
    // The content, having no layout above it, posts its changes here. Only the room it needs
    // and its height matter to the layout around it: a wider preferred width gets nothing more.
    if (event->type() == QEvent::LayoutRequest) {
        const int height = sizeHint().height();
        const QSize minimumHint = minimumSizeHint();
        if (height != m_height || minimumHint != m_minimumHint) {
            m_height = height;
            m_minimumHint = minimumHint;
            updateGeometry();
        }
        return true;
    }
    return QWidget::event(event);
}

// Changes made while hidden were not posted here.
void LayoutBoundary::showEvent(QShowEvent* event) {
    m_height = sizeHint().height();
    m_minimumHint = minimumSizeHint();
    updateGeometry();
    QWidget::showEvent(event);
}

void LayoutBoundary::resizeEvent(QResizeEvent* event) {
    m_content->setGeometry(rect());
    QWidget::resizeEvent(event);
}

} // namespace quarry
