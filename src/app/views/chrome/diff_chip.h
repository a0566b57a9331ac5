#pragma once

#include <QAbstractButton>

namespace quarry {

// The status bar's comparison chip: "+new ~modified −missing" in the alive, changed and danger
// colours on a faint rounded fill. All three show, zeros included.
class DiffChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit DiffChip(QWidget* parent = nullptr);
    void setCounts(int added, int modified, int missing);
    // The three texts, in order.
    QStringList parts() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_added = 0;
    int m_modified = 0;
    int m_missing = 0;
};

} // namespace quarry
