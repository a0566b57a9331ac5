#include "app/views/chrome/mini_spinner.h"

#include <QPainter>

#include "app/model/theme.h"
#include "app/views/controls/animation_clock.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr int kSide = 10;
constexpr int kStepDegrees = 30;
constexpr int kStepMs = 80;
} // namespace

MiniSpinner::MiniSpinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSide, kSide);
}

// A step every 80 ms on the animation clock, drawn at the frame it falls in.
void MiniSpinner::turn() {
    const auto step = static_cast<long long>(animationClockSeconds() * 1000 / kStepMs);
    const int angle = static_cast<int>(step % (360 / kStepDegrees)) * kStepDegrees;
    if (angle != m_angle) {
        m_angle = angle;
        update();
    }
}

QSize MiniSpinner::sizeHint() const {
    return {kSide, kSide};
}

void MiniSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_frames.start();
}

void MiniSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_frames.stop();
}

void MiniSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(whiteAt(0.12), 1.5));
    painter.drawEllipse(ring);
    painter.setPen(QPen(toQColor(Theme::textDim), 1.5, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles anticlockwise in sixteenths of a degree.
    painter.drawArc(ring, (90 - m_angle) * 16, -110 * 16);
}

} // namespace quarry
