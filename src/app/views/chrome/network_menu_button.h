#pragma once

#include <QAbstractButton>

#include <string>

namespace quarry {

// The network menu's face: the network's symbol in the accent colour, its name and a small
// chevron, on a faint rounded fill. It keeps its natural width.
class NetworkMenuButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit NetworkMenuButton(QWidget* parent = nullptr);
    void setLabel(std::string symbol, const QString& title);
    const std::string& symbol() const { return m_symbol; }
    QString title() const { return text(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
};

} // namespace quarry
