#pragma once

#include <QAbstractButton>
#include <QColor>

#include <string>

namespace quarry {

// A plain-style button that is only its symbol (the clear buttons, the sidebar's header
// buttons): no background, the symbol in its colour, faint when disabled.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(std::string symbol, qreal size, const QColor& colour, QWidget* parent = nullptr);
    void setSymbol(std::string symbol);
    const std::string& symbol() const { return m_symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
    qreal m_size;
    QColor m_colour;
};

} // namespace quarry
