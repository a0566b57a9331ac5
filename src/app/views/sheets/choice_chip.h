#pragma once

#include <QAbstractButton>

namespace quarry {

// A text chip that shows a choice: dark text on the accent when selected, dim text on a faint
// white otherwise. The whole padded rectangle takes clicks; with the keyboard focus it is
// ringed, and Space chooses it.
class ChoiceChip : public QAbstractButton {
    Q_OBJECT

public:
    explicit ChoiceChip(const QString& text, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont chipFont() const;

    bool m_selected = false;
};

} // namespace quarry
