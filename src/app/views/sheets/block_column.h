#pragma once

#include <QWidget>

#include <vector>

class QScrollArea;

namespace quarry {

// A column of blocks at the full width, each exactly as tall as its wrapped content, one under
// the other. Wrapped labels in nested box layouts inside a scroll area get their heights from a
// guessed width and share out the rest; this column asks each block for its height at the
// width it really has.
class BlockColumn : public QWidget {
    Q_OBJECT

public:
    BlockColumn(int margin, int spacing, QWidget* parent = nullptr);

    void addBlock(QWidget* block);
    // Shows the column in `area`: as wide as its viewport, as tall as its content needs (at
    // least the viewport's height).
    void placeIn(QScrollArea* area);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitViewport();

    int m_margin;
    int m_spacing;
    std::vector<QWidget*> m_blocks;
    QWidget* m_viewport = nullptr;
};

// The height of `widget` at `width`: its height for that width when it has one, else its hint.
int blockHeight(const QWidget* widget, int width);

} // namespace quarry
