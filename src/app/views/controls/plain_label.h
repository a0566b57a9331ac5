#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

namespace quarry {

// A label of the window: plain text (outside text is never read as markup), its own
// font and colour, on whatever is behind it.
class PlainLabel : public QLabel {
    Q_OBJECT
public:
    PlainLabel(const QString& text, const QFont& font, const QColor& colour,
               QWidget* parent = nullptr);
    void setColour(const QColor& colour);
    QColor colour() const;
    // Where the label is narrower than its text, the text ends in "…" at its edge instead of
    // being cut; the label then gives way down to the ellipsis alone. text() stays whole.
    void setElides(bool elides);

    // An eliding label measures its text as QLabel does, to the same pixel, but shapes it once
    // for its size hint and not at all for its minimum: QLabel shapes the whole text three
    // times at every change of it, and the status line changes at every count.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRoom() const;
    bool measuresItself() const;
    int textFlags() const;
    QSize aroundText() const;
    bool breaksLines() const;

    bool m_elides = false;
};

} // namespace quarry
