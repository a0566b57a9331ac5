#pragma once

#include <QWidget>

namespace quarry {

// Stands in for a region of the window or a sheet whose own widget is not built yet: its name,
// faint, on the region's background.
class RegionPlaceholder : public QWidget {
    Q_OBJECT

public:
    RegionPlaceholder(const QString& name, const QSize& hint, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    QSize sizeHint() const override { return m_hint; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QSize m_hint;
};

} // namespace quarry
