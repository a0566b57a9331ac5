#pragma once

#include <QAbstractButton>
#include <QColor>

#include <optional>
#include <string>

namespace quarry {

// A plain-style button that is its label: an optional symbol and a text in its own font and
// colour, with no background unless it is a filled capsule (the update notice).
class PlainTextButton : public QAbstractButton {
    Q_OBJECT
public:
    PlainTextButton(const QString& text, const QFont& font, const QColor& colour,
                    QWidget* parent = nullptr);
    void setSymbol(std::optional<std::string> symbol, qreal size);
    // Filled with `fill` on a fully rounded shape, padded by `padding`.
    void setCapsule(const QColor& fill, QMarginsF padding);
    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<std::string> m_symbol;
    qreal m_symbolSize = 0;
    QColor m_colour;
    std::optional<QColor> m_fill;
    QMarginsF m_padding;
};

} // namespace quarry
