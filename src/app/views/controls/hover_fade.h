#pragma once

#include <QObject>
#include <QVariantAnimation>

class QWidget;

namespace quarry {

// The hover state of a control and its 0.12 s ease-out fade: progress() goes from 0 (at rest)
// to 1 (hovered) and the owner repaints on every step. Owned by the control it repaints.
class HoverFade : public QObject {
    Q_OBJECT

public:
    explicit HoverFade(QWidget* owner);

    void setHovering(bool hovering);
    bool hovering() const { return m_hovering; }
    // Where the fade stands, 0 to 1.
    qreal progress() const;
    // Blends `rest` into `hover` by progress().
    qreal blend(qreal rest, qreal hover) const;

private:
    QWidget* m_owner;
    QVariantAnimation m_animation;
    bool m_hovering = false;
};

} // namespace quarry
