#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

namespace quarry {

// A container drawn as a rounded rectangle filled with one colour, with an optional border
// drawn inside its outline; its children are laid out over the fill.
class RoundedBox : public QWidget {
    Q_OBJECT

public:
    RoundedBox(const QColor& fill, qreal radius, QWidget* parent = nullptr);

    void setFill(const QColor& fill);
    QColor fill() const { return m_fill; }
    // A capsule: the radius is half the height, whatever the size.
    void setCapsule(bool capsule);
    // A 1 px border inside the outline.
    void setBorder(const QColor& border);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    qreal m_radius;
    bool m_capsule = false;
    std::optional<QColor> m_border;
};

} // namespace quarry
