#pragma once

#include <QAbstractButton>

#include "app/views/sheets/help_section.h"

namespace quarry {

// One row of the user guide's section list: the section's symbol and title; the selected row
// is highlighted. The whole padded row takes clicks.
class HelpSectionRow : public QAbstractButton {
    Q_OBJECT

public:
    explicit HelpSectionRow(HelpSection section, QWidget* parent = nullptr);

    HelpSection section() const { return m_section; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }

    // The symbol the list shows for `section`.
    static std::string_view symbolFor(HelpSection section);

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    // A long title wraps onto a second line.
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    qreal textWidth(qreal rowWidth) const;

    HelpSection m_section;
    bool m_selected = false;
};

} // namespace quarry
