#pragma once

#include <QTimer>
#include <QWidget>

namespace quarry {

// The small indeterminate progress indicator: twelve spokes whose brightness turns once a
// second. Its timer runs only while it is on screen.
class Spinner : public QWidget {
    Q_OBJECT

public:
    explicit Spinner(int side = 16, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool isAnimating() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_side;
    QTimer m_timer;
};

} // namespace quarry
