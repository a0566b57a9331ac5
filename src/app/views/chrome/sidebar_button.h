#pragma once

#include <QAbstractButton>

#include "app/views/fonts.h"

class QPainter;

namespace quarry {

// What the sidebar's rows share: a full-width button that its pane puts in the Tab chain, drawn
// in a heavier face and on a rounded tint while selected.
class SidebarButton : public QAbstractButton {
    Q_OBJECT
public:
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize minimumSizeHint() const override;

protected:
    SidebarButton(const QString& text, QWidget* parent);

    // The row's main line, in `design`.
    QFont labelFont(FontDesign design = FontDesign::text) const;
    // The rounded tint under a selected row; nothing otherwise.
    void paintSelectedBackground(QPainter& painter, const QColor& tint) const;

private:
    bool m_selected = false;
};

} // namespace quarry
