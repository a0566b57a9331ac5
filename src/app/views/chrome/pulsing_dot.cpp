#include "app/views/chrome/pulsing_dot.h"

#include <QEvent>
#include <QPainter>

#include "app/model/window/theme.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kDiameter = 6;
constexpr int kBox = 8; // room for the dot at 1.3 times its size
constexpr int kHalfBeatMs = 800;
} // namespace

PulsingDot::PulsingDot(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(kBox, kBox);
    // Out and back in one loop: Qt's animations do not reverse on their own.
    m_beat.setDuration(2 * kHalfBeatMs);
    m_beat.setStartValue(0.0);
    m_beat.setKeyValueAt(0.5, 1.0);
    m_beat.setEndValue(0.0);
    m_beat.setEasingCurve(QEasingCurve::Linear);
    m_beat.setLoopCount(-1);
    connect(&m_beat, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

qreal PulsingDot::phase() const {
    if (m_beat.state() != QAbstractAnimation::Running) {
        return 0.0;
    }
    // Ease in and out on each half of the beat.
    const QEasingCurve curve(QEasingCurve::InOutSine);
    return curve.valueForProgress(m_beat.currentValue().toReal());
}

QSize PulsingDot::sizeHint() const {
    return {kBox, kBox};
}

bool PulsingDot::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Paint:
        // The dot hides the part of a widget under it from that widget's own paints: a paint of
        // its own (its look changed) is the sign to draw the backdrop again. The parent's
        // look does not change under it.
        if (!m_drawingBackdrop && watched != parentWidget()) {
            dropBackdrop();
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        dropBackdrop();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void PulsingDot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    dropBackdrop();
    m_beat.start();
}

void PulsingDot::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_beat.stop();
}

void PulsingDot::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    dropBackdrop();
}

void PulsingDot::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    dropBackdrop();
}

std::vector<QWidget*> PulsingDot::widgetsUnder() const {
    std::vector<QWidget*> under;
    QWidget* parent = parentWidget();
    if (!parent) {
        return under;
    }
    under.push_back(parent);
    // Children are listed from the bottom of the stack up.
    for (QObject* child : parent->children()) {
        if (child == this) {
            break;
        }
        auto* sibling = qobject_cast<QWidget*>(child);
        // Not hidden rather than visible: a bar drawn into a picture without being shown
        // draws its children too.
        if (sibling && !sibling->isWindow() && !sibling->isHidden() &&
            sibling->geometry().intersects(geometry())) {
            under.push_back(sibling);
        }
    }
    return under;
}

void PulsingDot::dropBackdrop() {
    if (!m_backdrop.isNull()) {
        m_backdrop = QPixmap();
        update();
    }
}

void PulsingDot::drawBackdrop() {
    const qreal ratio = devicePixelRatioF();
    m_backdrop = QPixmap(size() * ratio);
    m_backdrop.setDevicePixelRatio(ratio);
    m_backdrop.fill(Qt::transparent);
    for (const QPointer<QWidget>& watched : m_under) {
        if (watched) {
            watched->removeEventFilter(this);
        }
    }
    m_under.clear();
    m_drawingBackdrop = true;
    for (QWidget* widget : widgetsUnder()) {
        // The dot's box in the widget, and the part of it the widget covers.
        const bool parent = widget == parentWidget();
        const QRect box = parent ? geometry() : geometry().translated(-widget->pos());
        const QRect covered = box & widget->rect();
        widget->render(&m_backdrop, covered.topLeft() - box.topLeft(), QRegion(covered),
                       parent ? QWidget::DrawWindowBackground : QWidget::DrawChildren);
        widget->installEventFilter(this);
        m_under.emplace_back(widget);
    }
    m_drawingBackdrop = false;
}

void PulsingDot::paintEvent(QPaintEvent*) {
    if (m_backdrop.isNull()) {
        drawBackdrop();
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_backdrop);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal beat = phase();
    const qreal scale = 0.8 + (1.3 - 0.8) * beat;
    painter.setOpacity(1.0 - 0.6 * beat);
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(Theme::danger));
    const qreal diameter = kDiameter * scale;
    painter.drawEllipse(QRectF(rect()).center(), diameter / 2, diameter / 2);
}

} // namespace quarry
