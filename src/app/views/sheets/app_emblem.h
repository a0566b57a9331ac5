#pragma once

#include <QWidget>

namespace quarry {

class RadarView;

// The application's emblem: a rounded square filled with a dark top-to-bottom gradient, a faint
// white inner border, and the radar centred on it.
class AppEmblem : public QWidget {
    Q_OBJECT

public:
    AppEmblem(int side, qreal radius, int radarSide, QWidget* parent = nullptr);

    RadarView* radar() const { return m_radar; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    RadarView* m_radar;
};

} // namespace quarry
