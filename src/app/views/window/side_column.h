#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace quarry {

// A side column of the main window: a panel of fixed width and the 1-wide separator between it
// and the list area. Shown or hidden, it slides out of its edge while the list area takes or
// gives the width in the same motion; set without animation it takes its state at once.
class SideColumn : public QWidget {
    Q_OBJECT

public:
    enum class Edge {
        leading,  // the panel, then the separator
        trailing, // the separator, then the panel
    };

    SideColumn(Edge edge, int panelWidth, QWidget* panel, QWidget* parent = nullptr);

    void setShown(bool shown, bool animated);
    bool isShown() const { return m_shown; }
    QWidget& panel() const { return *m_panel; }
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }

    static constexpr int animationMilliseconds = 320;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int fullWidth() const { return m_panelWidth + 1; }
    void setCurrentWidth(int width);
    void placeChildren();

    Edge m_edge;
    int m_panelWidth;
    QWidget* m_panel;
    bool m_shown = true;
    QVariantAnimation m_animation;
};

} // namespace quarry
