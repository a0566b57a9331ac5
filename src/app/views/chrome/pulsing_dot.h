#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace quarry {

// The small danger-coloured dot that beats on the Stop button while a scan runs: 6 px, from
// full size 0.8 at full opacity to 1.3 at 40 % and back, 0.8 s each way. Every showing starts
// from the resting state.
class PulsingDot : public QWidget {
    Q_OBJECT
public:
    explicit PulsingDot(QWidget* parent = nullptr);
    // 0 at rest, 1 at the height of a beat.
    qreal phase() const;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QVariantAnimation m_beat;
};

} // namespace quarry
