#pragma once

#include <QLayout>
#include <QList>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

namespace quarry {

// Places its items at their size hints left to right, starting a new row when the next item
// would end past the right edge, like words in a paragraph. An item wraps only when it is not
// the first of its row, so one wider than the layout stays on its row and overflows to the
// right. Rows align to the top; the gap between neighbours and between rows is spacing().
// The layout always claims the full width it is offered (300 px when none is). Rows may also
// be centred; an item wider than the layout that may shrink (its minimum size is smaller) gets
// the layout's width.
class FlowLayout : public QLayout {
    Q_OBJECT

public:
    explicit FlowLayout(QWidget* parent = nullptr, int spacing = 5);
    ~FlowLayout() override;

    // The size of items laid out in `width` (300 when absent).
    static QSize fittingSize(const std::vector<QSize>& items, std::optional<int> width,
                             int spacing);
    // Where each item goes within `bounds`.
    static std::vector<QRect> placements(const std::vector<QSize>& items, const QRect& bounds,
                                         int spacing, bool centred = false);
    static constexpr int kDefaultWidth = 300;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int spacing() const;
    void setSpacing(int spacing) override;
    void setRowsCentred(bool centred);

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    std::vector<QSize> itemSizes() const;

    QList<QLayoutItem*> m_items;
    int m_spacing;
    bool m_rowsCentred = false;
};

} // namespace quarry
