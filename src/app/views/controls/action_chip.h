#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>

namespace quarry {

class HoverFade;

// A chip that may also be a button. Without an action it is a plain tinted chip with a tooltip:
// no hover, no cursor change, no clicks. With one, hovering fills it and shows the pointing
// hand, and a click runs the action.
class ActionChip : public QAbstractButton {
    Q_OBJECT

public:
    explicit ActionChip(const QString& text = {}, const QColor& tint = {}, const QString& help = {},
                        QWidget* parent = nullptr);

    void setChipText(const QString& text);
    void setTint(const QColor& tint);
    QColor tint() const { return m_tint; }
    // The tooltip.
    void setHelp(const QString& help);
    // An empty function makes it a plain chip again.
    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(m_action); }
    // Whether it is drawn filled now (hovered, with an action).
    bool isHoverFilled() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_tint;
    std::function<void()> m_action;
    HoverFade* m_hover;
};

} // namespace quarry
