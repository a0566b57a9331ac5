#pragma once

#include <QAbstractButton>

#include <string>

namespace quarry {

// One button of the actions grid: a symbol in a 14 px slot and a one-line title at the leading
// edge of a faint rounded cell that fills its grid cell; highlighted in the accent colour when
// the host seems to offer the connection, faint and deaf to clicks when disabled
// (setEnabled(false)). The whole cell takes clicks.
class InspectorActionButton : public QAbstractButton {
    Q_OBJECT

public:
    InspectorActionButton(const QString& title, std::string symbol, bool highlighted,
                          QWidget* parent = nullptr);

    const std::string& symbol() const { return m_symbol; }
    bool isHighlighted() const { return m_highlighted; }
    // The colour of the symbol and the title.
    QColor contentColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_symbol;
    bool m_highlighted;
};

} // namespace quarry
