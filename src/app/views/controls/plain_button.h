#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMarginsF>

#include <optional>
#include <string>

namespace quarry {

// A borderless button that is its label: an optional symbol and a text in one colour, with no
// background unless it is a filled capsule (the update notice).
class PlainButton : public QAbstractButton {
    Q_OBJECT
public:
    // How the button answers the pointer and being turned off.
    enum class Style {
        plain,      // the window's frame: brightens while pressed, arrow cursor
        link,       // a sheet's link: pointing hand, half transparent when off
        headerLink, // a section header's link: pointing hand, faint when off, symbol closer
    };

    PlainButton(Style style, const QString& text, const QFont& font, const QColor& colour,
                QWidget* parent = nullptr);

    // `size` is the symbol's design size; without one the symbol is as large as the text.
    void setSymbol(std::string name, std::optional<qreal> size = std::nullopt);
    const std::string& symbol() const { return m_symbol; }
    // Filled with `fill` on a fully rounded shape, padded by `padding`.
    void setCapsule(const QColor& fill, QMarginsF padding);
    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }
    // The colour drawn now, after being pressed or turned off.
    QColor contentColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal symbolSize() const;

    Style m_style;
    std::string m_symbol;
    std::optional<qreal> m_symbolSize;
    QColor m_colour;
    std::optional<QColor> m_fill;
    QMarginsF m_padding;
};

} // namespace quarry
