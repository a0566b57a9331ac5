#include "app/views/appearance.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyleFactory>

#include "app/model/window/theme.h"
#include "app/views/fonts.h"
#include "app/views/frame_clock.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {

void setForAllGroups(QPalette& palette, QPalette::ColorRole role, const QColor& color) {
    palette.setColor(QPalette::Active, role, color);
    palette.setColor(QPalette::Inactive, role, color);
}

// Fusion without widget geometry animations. A main window starts one for its central widget at
// every layout pass, a new animation object each time, even when nothing moves; and during a
// run the status line's text changes, and so lays the window out, at every frame. Nothing here
// docks or slides.
class WindowStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_Widget_Animation_Duration) {
            return 0;
        }
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

} // namespace

QPalette darkPalette() {
    QPalette palette;
    const QColor text = toQColor(Theme::text);
    const QColor faint = toQColor(Theme::textFaint);

    setForAllGroups(palette, QPalette::Window, toQColor(Theme::background));
    setForAllGroups(palette, QPalette::WindowText, text);
    setForAllGroups(palette, QPalette::Base, toQColor(Theme::lane));
    setForAllGroups(palette, QPalette::AlternateBase, toQColor(Theme::laneAlt));
    setForAllGroups(palette, QPalette::ToolTipBase, toQColor(Theme::panel));
    setForAllGroups(palette, QPalette::ToolTipText, text);
    setForAllGroups(palette, QPalette::PlaceholderText, faint);
    setForAllGroups(palette, QPalette::Text, text);
    setForAllGroups(palette, QPalette::Button, toQColor(Theme::panel));
    setForAllGroups(palette, QPalette::ButtonText, text);
    setForAllGroups(palette, QPalette::BrightText, toQColor(Theme::danger));
    setForAllGroups(palette, QPalette::Highlight, toQColor(Theme::laneSelected));
    setForAllGroups(palette, QPalette::HighlightedText, text);
    setForAllGroups(palette, QPalette::Link, toQColor(Theme::accent));
    setForAllGroups(palette, QPalette::LinkVisited, toQColor(Theme::accent));
    // Fusion draws frames and bevels from these.
    setForAllGroups(palette, QPalette::Light, toQColor(Theme::laneSelected));
    setForAllGroups(palette, QPalette::Midlight, toQColor(Theme::laneAlt));
    setForAllGroups(palette, QPalette::Mid, toQColor(Theme::header));
    setForAllGroups(palette, QPalette::Dark, toQColor(Theme::separator));
    setForAllGroups(palette, QPalette::Shadow, toQColor(Theme::separator));

    // Disabled controls draw in the faint text colour on the same surfaces.
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::AlternateBase, QPalette::Button,
                      QPalette::ToolTipBase, QPalette::Light, QPalette::Midlight, QPalette::Mid,
                      QPalette::Dark, QPalette::Shadow, QPalette::Highlight}) {
        palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
    }
    for (auto role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText,
          QPalette::PlaceholderText, QPalette::ToolTipText}) {
        palette.setColor(QPalette::Disabled, role, faint);
    }
    return palette;
}

void applyAppearance(QApplication& app) {
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        app.setStyle(new WindowStyle(fusion));
    }
    app.setPalette(darkPalette());
    app.setFont(uiFont(13));
    // Animations and the views' refreshes draw in one frame.
    FrameClock::instance();
}

} // namespace quarry
