#include "app/views/controls/action_chip.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/model/window/theme.h"
#include "app/views/controls/chip.h"
#include "app/views/controls/hover_fade.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kTintedOpacity = 0.14;

QColor blended(const QColor& from, const QColor& to, qreal t) {
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}
} // namespace

ActionChip::ActionChip(const QString& text, const QColor& tint, const QString& help,
                       QWidget* parent)
    : QAbstractButton(parent), m_tint(tint.isValid() ? tint : toQColor(Theme::textDim)),
      m_hover(new HoverFade(this)) {
    setText(text);
    setToolTip(help);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_action) {
            m_action();
        }
    });
}

void ActionChip::setChipText(const QString& text) {
    setText(text);
    updateGeometry();
    update();
}

void ActionChip::setTint(const QColor& tint) {
    m_tint = tint;
    update();
}

void ActionChip::setHelp(const QString& help) {
    setToolTip(help);
}

void ActionChip::setAction(std::function<void()> action) {
    m_action = std::move(action);
    if (m_action) {
        setCursor(Qt::PointingHandCursor);
        if (underMouse()) {
            m_hover->setHovering(true);
        }
    } else {
        unsetCursor();
        m_hover->setHovering(false);
    }
    update();
}

bool ActionChip::isHoverFilled() const {
    return m_action && m_hover->hovering();
}

QSize ActionChip::sizeHint() const {
    return Chip::naturalSize(text());
}

QSize ActionChip::minimumSizeHint() const {
    return sizeHint();
}

void ActionChip::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    if (m_action) {
        m_hover->setHovering(true);
    }
}

void ActionChip::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    m_hover->setHovering(false);
}

void ActionChip::mousePressEvent(QMouseEvent* event) {
    if (!m_action) {
        event->ignore();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void ActionChip::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_action) {
        event->ignore();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void ActionChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal t = m_action ? m_hover->progress() : 0.0;
    const qreal fillOpacity = kTintedOpacity + (1.0 - kTintedOpacity) * t;
    Chip::paint(painter, QRectF(rect()), text(), m_tint, fillOpacity,
                blended(m_tint, toQColor(Theme::background), t));
}

} // namespace quarry
