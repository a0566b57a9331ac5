#pragma once

#include <QAbstractButton>

namespace quarry {

// One choice of the export sheet's format list: a radio mark, the title and a one-line
// description; the selected row is highlighted. The whole padded row takes clicks; with the
// keyboard focus it is ringed, and Space chooses it.
class FormatRow : public QAbstractButton {
    Q_OBJECT

public:
    FormatRow(const QString& title, const QString& detail, QWidget* parent = nullptr);

    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString detail() const { return m_detail; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_detail;
    bool m_selected = false;
};

} // namespace quarry
