#pragma once

#include <QWidget>

namespace quarry {

// The frame over the list area while a file drag hovers over it: a dashed accent line inset
// from every edge. Mouse events pass through it.
class DropHighlight : public QWidget {
    Q_OBJECT

public:
    explicit DropHighlight(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quarry
