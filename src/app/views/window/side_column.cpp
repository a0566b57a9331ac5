#include "app/views/window/side_column.h"

#include "app/views/theme_color.h"

#include <QEasingCurve>
#include <QPainter>

namespace quarry {

SideColumn::SideColumn(Edge edge, int panelWidth, QWidget* panel, QWidget* parent)
    : QWidget(parent), m_edge(edge), m_panelWidth(panelWidth), m_panel(panel) {
    m_panel->setParent(this);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setCurrentWidth(fullWidth());
    m_animation.setDuration(animationMilliseconds);
    // Close to a critically damped spring: fast start, no overshoot.
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setCurrentWidth(value.toInt()); });
    connect(&m_animation, &QVariantAnimation::finished, this, [this] {
        if (!m_shown) {
            hide();
        }
    });
}

void SideColumn::setShown(bool shown, bool animated) {
    if (shown == m_shown && !isAnimating()) {
        setVisible(shown);
        setCurrentWidth(shown ? fullWidth() : 0);
        return;
    }
    m_shown = shown;
    m_animation.stop();
    const int target = shown ? fullWidth() : 0;
    if (!animated) {
        setCurrentWidth(target);
        setVisible(shown);
        return;
    }
    show();
    m_animation.setStartValue(width());
    m_animation.setEndValue(target);
    m_animation.start();
}

void SideColumn::setCurrentWidth(int width) {
    setFixedWidth(width);
    placeChildren();
}

void SideColumn::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeChildren();
}

void SideColumn::placeChildren() {
    // The panel keeps its width and stays against the list area's side of the column, so a
    // narrowing column slides it out through its own edge.
    const int x = m_edge == Edge::leading ? width() - fullWidth() : 1;
    m_panel->setGeometry(x, 0, m_panelWidth, height());
}

void SideColumn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int separatorX = m_edge == Edge::leading ? width() - 1 : 0;
    painter.fillRect(separatorX, 0, 1, height(), toQColor(Theme::separator));
}

} // namespace quarry
