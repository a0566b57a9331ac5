#pragma once

#include <QAbstractButton>

namespace quarry {

// A Bonjour service of the sidebar: a dot in the Bonjour colour, the service's shown name and
// the number of devices offering it; the selected one (the list's service filter) is tinted.
class BonjourServiceRow : public QAbstractButton {
    Q_OBJECT
public:
    BonjourServiceRow(const QString& name, int count, QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QString name() const { return text(); }
    int count() const { return m_count; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont nameFont() const;

    int m_count;
    bool m_selected = false;
};

} // namespace quarry
