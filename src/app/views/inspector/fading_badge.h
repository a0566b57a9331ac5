#pragma once

#include <QColor>
#include <QWidget>

#include <string>

namespace quarry {

// A symbol and a short text side by side in one colour, drawn at an opacity that can fade: the
// "Saved" badge of the name editor.
class FadingBadge : public QWidget {
    Q_OBJECT

public:
    FadingBadge(std::string symbol, const QColor& colour, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
    QColor m_colour;
    QString m_text;
    qreal m_opacity = 1;
};

} // namespace quarry
