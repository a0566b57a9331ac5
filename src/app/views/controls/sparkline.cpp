#include "app/views/controls/sparkline.h"

#include <QPainter>

#include <algorithm>

#include "app/model/window/theme.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kInset = 1.5;
constexpr qreal kDot = 3;
} // namespace

Sparkline::Sparkline(QWidget* parent) : QWidget(parent), m_tint(toQColor(Theme::alive)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Sparkline::setSamples(std::vector<std::optional<double>> samples) {
    m_samples = std::move(samples);
    update();
}

void Sparkline::setTint(const QColor& tint) {
    m_tint = tint;
    update();
}

void Sparkline::setCapacity(int capacity) {
    m_capacity = capacity;
    update();
}

SparklineShape Sparkline::shape(const std::vector<std::optional<double>>& samples, int capacity,
                                QSizeF canvas) {
    SparklineShape result;
    const qreal w = canvas.width();
    const qreal h = canvas.height();
    const int count = int(samples.size());
    const int offset = capacity - count;
    const qreal step = w / std::max(capacity - 1, 1);

    double greatest = 1;
    for (const auto& sample : samples) {
        if (sample && *sample > greatest) {
            greatest = *sample;
        }
    }

    QPolygonF line;
    auto closeLine = [&] {
        // A single point is no line.
        if (line.size() >= 2) {
            result.lines.push_back(line);
        }
        line.clear();
    };
    for (int i = 0; i < count; ++i) {
        const qreal x = step * (offset + i);
        if (samples[i]) {
            line << QPointF(x, h - (h - 2 * kInset) * (*samples[i] / greatest) - kInset);
        } else {
            closeLine();
            result.lostDots.emplace_back(x - kInset, h - kDot, kDot, kDot);
        }
    }
    closeLine();
    return result;
}

QSize Sparkline::sizeHint() const {
    return {240, 44};
}

void Sparkline::paintEvent(QPaintEvent*) {
    const SparklineShape drawing = shape(m_samples, m_capacity, QSizeF(size()));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_tint, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    for (const auto& line : drawing.lines) {
        painter.drawPolyline(line);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(toQColor(Theme::danger));
    for (const auto& dot : drawing.lostDots) {
        painter.drawEllipse(dot);
    }
}

} // namespace quarry
