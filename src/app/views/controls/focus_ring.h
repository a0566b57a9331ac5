#pragma once

#include <QPointer>
#include <QWidget>

namespace quarry {

// The mark of the keyboard focus on a control that draws itself (a chip, a choice row, a text
// button): an accent ring just outside the control's rounded shape. The ring is a widget of its
// own laid over the control's window, so the control keeps its size, its place and its look, and
// the ring is not cut by a parent as tight as the control. A pane that fills its part of the
// window (a list, a sidebar) has its ring inside its edge, where one outside would lie over its
// neighbours.
//
// The ring shows only while the focus came from the keyboard: Tab, Backtab, or a key that moves
// the focus (Qt::TabFocusReason, Qt::BacktabFocusReason, Qt::ShortcutFocusReason; arrows that
// step the focus through a group give it with the Tab reasons). Focus given by a click or by the
// program (a scan started from the range field hands the keys to the list) shows none, and a
// click on the control or inside it takes its ring away: the user is pointing. The focus that
// comes back with its window or from a menu keeps the ring as it was.
class FocusRing : public QWidget {
    Q_OBJECT

public:
    // Marks the focus of `target`, whose shape has corners of `radius`. The ring lives as long
    // as the target.
    static void attach(QWidget* target, qreal radius);
    // Marks the focus of a pane, inside its edge.
    static void attachToPane(QWidget* pane);
    // The ring of `target` while it shows, else nothing.
    static const FocusRing* shownFor(const QWidget* target);

    // How far the ring reaches outside the control.
    static constexpr int outset = 3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Placement { outside, inside };
    class PointerWatch;

    FocusRing(QWidget* target, qreal radius, Placement placement);
    ~FocusRing() override;
    void noteFocusReason(Qt::FocusReason reason);
    void follow();

    QPointer<QWidget> m_target;
    qreal m_radius;
    Placement m_placement;
    bool m_shownForFocus = false; // whether the focus came from the keyboard
};

} // namespace quarry
