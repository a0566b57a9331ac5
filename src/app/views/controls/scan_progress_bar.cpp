#include "app/views/controls/scan_progress_bar.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "app/model/window/theme.h"
#include "app/views/controls/animation_clock.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr int kHeight = 2;

qreal currentOf(const QVariantAnimation& animation) {
    return animation.state() == QAbstractAnimation::Running ? animation.currentValue().toReal()
                                                            : animation.endValue().toReal();
}

// A bar that is not on screen takes its new state at once: nothing would show the animation,
// and a picture of it must show where it settles. A glide under way is turned to the new target
// where it stands and timed from there, without a stop and a start: the same motion, and the
// frame's animations are not told of an end and a new start at every count.
void animateTo(QVariantAnimation& animation, qreal target, bool onScreen) {
    const qreal from = currentOf(animation);
    const bool glides = onScreen && from != target;
    if (glides && animation.state() == QAbstractAnimation::Running) {
        animation.setStartValue(from);
        animation.setEndValue(target);
        animation.setCurrentTime(0);
        return;
    }
    animation.stop();
    animation.setStartValue(onScreen ? from : target);
    animation.setEndValue(target);
    if (glides) {
        animation.start();
    }
}
} // namespace

ScanProgressBar::ScanProgressBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);

    m_fillAnimation.setDuration(250);
    m_fillAnimation.setEasingCurve(QEasingCurve::Linear);
    m_fillAnimation.setStartValue(0.0);
    m_fillAnimation.setEndValue(0.0);
    m_opacityAnimation.setDuration(300);
    m_opacityAnimation.setEasingCurve(QEasingCurve::OutCubic);
    m_opacityAnimation.setStartValue(0.0);
    m_opacityAnimation.setEndValue(0.0);
    for (auto* animation : {&m_fillAnimation, &m_opacityAnimation}) {
        connect(animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }
}

void ScanProgressBar::setFraction(double fraction) {
    if (fraction == m_fraction) {
        return;
    }
    m_fraction = fraction;
    animateTo(m_fillAnimation, m_active ? m_fraction : 0.0, isVisible());
}

void ScanProgressBar::setActive(bool active) {
    if (active == m_active) {
        return;
    }
    m_active = active;
    animateTo(m_opacityAnimation, m_active ? 1.0 : 0.0, isVisible());
    animateTo(m_fillAnimation, m_active ? m_fraction : 0.0, isVisible());
    updateSweepTimer();
    update();
}

void ScanProgressBar::setIndeterminate(bool indeterminate) {
    if (indeterminate == m_indeterminate) {
        return;
    }
    m_indeterminate = indeterminate;
    updateSweepTimer();
    update();
}

void ScanProgressBar::updateSweepTimer() {
    if (m_active && m_indeterminate) {
        m_sweepFrames.start();
    } else {
        m_sweepFrames.stop();
    }
}

double ScanProgressBar::sweepLeadingEdge(double seconds, double width) {
    const double phase = std::fmod(seconds, kSweepPeriod);
    const double p = phase < 0 ? phase + kSweepPeriod : phase;
    return (p / kSweepPeriod) * (width + kSweepWidth) - kSweepWidth;
}

QSize ScanProgressBar::sizeHint() const {
    return {200, kHeight};
}

void ScanProgressBar::paintEvent(QPaintEvent*) {
    const qreal opacity = currentOf(m_opacityAnimation);
    if (opacity <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setOpacity(opacity);
    const qreal w = width();
    const qreal h = height();

    if (m_active) {
        painter.fillRect(QRectF(0, 0, w, h), whiteAt(0.05));
    }
    const qreal fill = std::max(0.0, currentOf(m_fillAnimation) * w);
    if (fill > 0) {
        painter.fillRect(QRectF(0, 0, fill, h), toQColor(Theme::accent));
    }
    if (m_active && m_indeterminate) {
        const qreal x = sweepLeadingEdge(animationClockSeconds(), w);
        QLinearGradient band(QPointF(x, 0), QPointF(x + kSweepWidth, 0));
        band.setColorAt(0, toQColor(Theme::text, 0));
        band.setColorAt(0.5, toQColor(Theme::text, 0.55));
        band.setColorAt(1, toQColor(Theme::text, 0));
        painter.fillRect(QRectF(x, 0, kSweepWidth, h), band);
    }
}

} // namespace quarry
