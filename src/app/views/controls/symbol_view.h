#pragma once

#include <QColor>
#include <QWidget>

#include <string>

namespace quarry {

// One symbol of the design at its size and colour, in a square of symbolBox(size) or in a
// frame of the given width.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(std::string name, qreal size, const QColor& color, QWidget* parent = nullptr);

    void setSymbol(std::string name, const QColor& color);
    const std::string& symbol() const { return m_name; }
    QColor color() const { return m_color; }
    // A frame wider than the symbol's box, the symbol centred in it.
    void setFrameWidth(int width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_name;
    qreal m_size;
    QColor m_color;
    int m_frameWidth = 0;
};

} // namespace quarry
