#pragma once

#include <QColor>
#include <QWidget>

#include <string>

namespace quarry {

// The painted pieces of the inspector.

// The 46 px square type tile of the header: a faint accent square with the device type's
// symbol in the middle, faded for a probable estimate.
class TypeTile : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 46;

    explicit TypeTile(QWidget* parent = nullptr);
    void setSymbol(std::string symbol, bool faded);
    const std::string& symbol() const { return m_symbol; }
    bool isFaded() const { return m_faded; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
    bool m_faded = false;
};

// A filled 6 px circle.
class StatusDot : public QWidget {
    Q_OBJECT

public:
    explicit StatusDot(QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};

} // namespace quarry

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
