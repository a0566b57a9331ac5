#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

namespace quarry {

// A small monospaced tag: the text in its tint on a faint tint, or, filled, in the background
// colour on the solid tint. The text is plain and stays on one line at its natural width.
class Chip : public QWidget {
    Q_OBJECT

public:
    explicit Chip(const QString& text = {}, const QColor& tint = {}, bool filled = false,
                  QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setTint(const QColor& tint);
    QColor tint() const { return m_tint; }
    void setFilled(bool filled);
    bool isFilled() const { return m_filled; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The chip's drawing, shared with ActionChip and the device table: its natural size for
    // `text`, the narrowest chip that still shows the first letter and "…", and the chip
    // painted into `bounds`, its text ending in "…" when `bounds` is narrower than natural.
    static QSize naturalSize(const QString& text);
    static int shortestWidth(const QString& text);
    static void paint(QPainter& painter, const QRectF& bounds, const QString& text,
                      const QColor& tint, qreal fillOpacity, const QColor& textColour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_tint;
    bool m_filled = false;
};

} // namespace quarry
