#pragma once

#include <QAbstractButton>
#include <QColor>

#include <string>

namespace quarry {

class HoverFade;

// A square symbol button, 26 by 24 px. Active, it stands for a mode that is on and is filled
// with its tint; disabled (setEnabled(false)), its symbol is faint and it ignores clicks. The
// active fill wins over the disabled one; the disabled symbol colour wins over the active one.
class IconButton : public QAbstractButton {
    Q_OBJECT

public:
    // The corners of its rounded shape.
    static constexpr qreal cornerRadius = 5;

    explicit IconButton(std::string symbol = {}, QWidget* parent = nullptr);

    void setSymbol(std::string symbol);
    const std::string& symbol() const { return m_symbol; }
    // The tooltip.
    void setHelpText(const QString& text);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setTint(const QColor& tint);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    std::string m_symbol;
    bool m_active = false;
    QColor m_tint;
    HoverFade* m_hover;
};

} // namespace quarry
