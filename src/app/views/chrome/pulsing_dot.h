#pragma once

#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <vector>

namespace quarry {

// The small danger-coloured dot that beats on the Stop button while a scan runs: 6 px, from
// full size 0.8 at full opacity to 1.3 at 40 % and back, 0.8 s each way. Every showing starts
// from the resting state.
//
// It is opaque: it draws what lies under it itself, from a picture of the widgets below it in its
// parent, so a beat repaints its own few pixels and none of theirs. The picture is drawn again
// when one of those widgets paints (its look changed) or moves, or the dot moves.
class PulsingDot : public QWidget {
    Q_OBJECT
public:
    explicit PulsingDot(QWidget* parent = nullptr);
    // 0 at rest, 1 at the height of a beat.
    qreal phase() const;
    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The parent and its children stacked below the dot that reach into its box.
    std::vector<QWidget*> widgetsUnder() const;
    void drawBackdrop();
    void dropBackdrop();

    QVariantAnimation m_beat;
    QPixmap m_backdrop;
    // The widgets the backdrop shows, watched for a change of look.
    std::vector<QPointer<QWidget>> m_under;
    bool m_drawingBackdrop = false;
};

} // namespace quarry
