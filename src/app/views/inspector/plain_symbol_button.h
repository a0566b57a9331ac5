#pragma once

#include <QAbstractButton>
#include <QColor>

#include <string>

namespace quarry {

// A borderless button of a symbol and a short text in one colour, as a link in a section
// header; faint and deaf to clicks when disabled (setEnabled(false)).
class PlainSymbolButton : public QAbstractButton {
    Q_OBJECT

public:
    PlainSymbolButton(const QString& title, std::string symbol, const QColor& colour,
                      QWidget* parent = nullptr);

    QColor contentColour() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
    QColor m_colour;
};

} // namespace quarry
