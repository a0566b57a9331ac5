#pragma once

#include <QAbstractButton>
#include <QColor>

#include <string>

namespace quarry {

// A plain button: a symbol followed by its text, both in one colour, without a bezel. The
// whole rectangle takes clicks.
class LinkButton : public QAbstractButton {
    Q_OBJECT

public:
    LinkButton(std::string symbol, const QString& text, const QFont& font, const QColor& color,
               QWidget* parent = nullptr);

    void setLook(std::string symbol, const QString& text, const QFont& font, const QColor& color);
    const std::string& symbol() const { return m_symbol; }
    QColor color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
    QFont m_font;
    QColor m_color;
};

} // namespace quarry
