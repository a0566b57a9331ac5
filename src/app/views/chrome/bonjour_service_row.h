#pragma once

#include "app/views/chrome/sidebar_button.h"

namespace quarry {

// A Bonjour service of the sidebar: a dot in the Bonjour colour, the service's shown name and
// the number of devices offering it; the selected one (the list's service filter) is tinted.
class BonjourServiceRow : public SidebarButton {
    Q_OBJECT
public:
    BonjourServiceRow(const QString& name, int count, QWidget* parent = nullptr);
    QString name() const { return text(); }
    int count() const { return m_count; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count;
};

} // namespace quarry
