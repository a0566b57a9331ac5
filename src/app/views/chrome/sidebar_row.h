#pragma once

#include <optional>
#include <string>

#include "app/views/chrome/sidebar_button.h"

namespace quarry {

// A network or favourite row of the sidebar: a symbol, a title and an optional small
// monospaced subtitle; the selected row (the range in the field) is highlighted.
class SidebarRow : public SidebarButton {
    Q_OBJECT
public:
    SidebarRow(std::string symbol, const QString& title, std::optional<QString> subtitle, bool mono,
               QWidget* parent = nullptr);
    QString title() const { return text(); }
    std::optional<QString> subtitle() const { return m_subtitle; }
    bool isMonospaced() const { return m_mono; }
    const std::string& symbol() const { return m_symbol; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    std::string m_symbol;
    std::optional<QString> m_subtitle;
    bool m_mono;
};

} // namespace quarry
