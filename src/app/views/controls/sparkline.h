#pragma once

#include <QColor>
#include <QPolygonF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <optional>
#include <vector>

namespace quarry {

// What a sparkline draws on a canvas of a given size: the lines through consecutive present
// samples (a lost sample breaks the line) and a small dot on the bottom edge under each lost one.
struct SparklineShape {
    std::vector<QPolygonF> lines;
    std::vector<QRectF> lostDots;
};

// The last round-trip times, oldest first, right-aligned in `capacity` slots so the newest
// always sits in the last slot. Values scale to the greatest sample, or to 1 ms when none
// exceeds 1. No background; redrawn only when its data change.
class Sparkline : public QWidget {
    Q_OBJECT

public:
    explicit Sparkline(QWidget* parent = nullptr);

    void setSamples(std::vector<std::optional<double>> samples);
    const std::vector<std::optional<double>>& samples() const { return m_samples; }
    void setTint(const QColor& tint);
    void setCapacity(int capacity);
    int capacity() const { return m_capacity; }

    static SparklineShape shape(const std::vector<std::optional<double>>& samples, int capacity,
                                QSizeF canvas);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::optional<double>> m_samples;
    QColor m_tint;
    int m_capacity = 60;
};

} // namespace quarry
