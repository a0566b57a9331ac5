#pragma once

#include <QAbstractButton>

#include <optional>
#include <string>

namespace quarry {

class HoverFade;

// A labelled button: an optional symbol, then the title on one line, at its natural width.
// Prominent buttons are filled with the accent colour, destructive ones (unless prominent) with
// the danger colour, the others with a faint white; compact ones use smaller type and padding.
// Disabled (setEnabled(false)), it is faint and ignores clicks. It has no tooltip. A button whose
// title may be long (outside text) can be let shrink below its natural width: its title then
// ends in "…" and its symbol stays.
class TextButton : public QAbstractButton {
    Q_OBJECT

public:
    // The corners of its rounded shape.
    static constexpr qreal cornerRadius = 5;

    explicit TextButton(const QString& title = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return text(); }
    void setSymbol(std::optional<std::string> symbol);
    void setProminent(bool prominent);
    void setDestructive(bool destructive);
    void setCompact(bool compact);
    void setTitleElides(bool elides);
    bool isProminent() const { return m_prominent; }
    bool isDestructive() const { return m_destructive; }
    bool isCompact() const { return m_compact; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QFont titleFont() const;
    qreal symbolSize() const;
    QMargins padding() const;
    QSize sizeFor(qreal titleWidth) const;
    qreal titleAdvance(const QString& title) const;
    void relayout();

    std::optional<std::string> m_symbol;
    bool m_prominent = false;
    bool m_destructive = false;
    bool m_compact = false;
    bool m_titleElides = false;
    HoverFade* m_hover;
    // The last title measured, in the title font: a repaint of part of the button (a dot pulsing
    // on its corner) neither measures nor draws the title again.
    struct Measured {
        QString title;
        QFont font;
        qreal advance = 0;
    };
    mutable std::optional<Measured> m_measured;
};

} // namespace quarry
