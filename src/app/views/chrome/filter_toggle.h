#pragma once

#include <QAbstractButton>

#include <string>

namespace quarry {

// A check-style filter row of the sidebar: a symbol, the title and a check mark while on, on
// an accent-tinted fill while on. Pressing it asks for the opposite state.
class FilterToggle : public QAbstractButton {
    Q_OBJECT
public:
    FilterToggle(const QString& title, std::string symbol, QWidget* parent = nullptr);
    void setOn(bool on);
    bool isOn() const { return m_on; }
    QString title() const { return text(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void toggledTo(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
    bool m_on = false;
};

} // namespace quarry
