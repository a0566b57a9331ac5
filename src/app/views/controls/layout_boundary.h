#pragma once

#include <QSize>
#include <QWidget>

namespace quarry {

// A widget whose inside is laid out apart from the window: a child that changes size (a label
// given new text) lays out its siblings here, and reaches the window's layout only when the
// room this widget needs (its minimum size) or its height changes. Text that changes at every frame
// then costs a repaint and a layout of one row, not of the whole window. Lay the children out in
// content().
class LayoutBoundary : public QWidget {
    Q_OBJECT
public:
    explicit LayoutBoundary(QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_content;
    int m_height = -1;
    QSize m_minimumHint;
};

} // namespace quarry
