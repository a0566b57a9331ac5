#include "app/views/controls/plain_button.h"

#include <QImage>

#include <gtest/gtest.h>

#include "app/model/window/theme.h"
#include "app/views/fonts.h"
#include "app/views/offscreen/offscreen_rendering.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"

namespace quarry {
namespace {

using Style = PlainButton::Style;

const QColor kColour = toQColor(Theme::accent);

// Each style's answer to the pointer and to being turned off: the colours it draws, its cursor
// and the gap between its symbol and its text.
TEST(PlainButton, EachStyleHasItsPressedAndDisabledLookCursorAndGap) {
    struct Case {
        Style style;
        QColor pressed;
        QColor disabled;
        Qt::CursorShape cursor;
        int gap;
    };
    const QColor halfAccent(kColour.red(), kColour.green(), kColour.blue(), kColour.alpha() / 2);
    const std::vector<Case> cases = {
        {Style::plain, kColour.lighter(125), kColour, Qt::ArrowCursor, 4},
        {Style::link, kColour, halfAccent, Qt::PointingHandCursor, 4},
        {Style::headerLink, kColour, toQColor(Theme::textFaint), Qt::PointingHandCursor, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.style));
        PlainButton button(c.style, QStringLiteral("Scan…"), uiFont(11.5), kColour);
        EXPECT_EQ(button.contentColour(), kColour);
        EXPECT_EQ(button.cursor().shape(), c.cursor);

        const int bare = button.sizeHint().width();
        button.setSymbol("scope", 10.5);
        EXPECT_EQ(button.sizeHint().width() - bare, int(symbolBox(10.5).width()) + c.gap);

        button.setDown(true);
        EXPECT_EQ(button.contentColour(), c.pressed);
        button.setDown(false);
        button.setEnabled(false);
        EXPECT_EQ(button.contentColour(), c.disabled);
    }
}

// The about sheet changes a link's font after its symbol: the symbol must follow.
TEST(PlainButton, SymbolWithoutASizeIsAsLargeAsTheTextNow) {
    PlainButton bare(Style::link, QStringLiteral("Guide"), uiFont(16), kColour);
    PlainButton button(Style::link, QStringLiteral("Guide"), uiFont(11.5), kColour);
    button.setSymbol("book.closed");
    button.setFont(uiFont(16));
    EXPECT_EQ(button.sizeHint().width() - bare.sizeHint().width(), int(symbolBox(16).width()) + 4);
}

TEST(PlainButton, CapsuleIsFilledAndPaddedAroundItsText) {
    PlainButton button(Style::plain, QStringLiteral("Update v2"), uiFont(10), kColour);
    const QSize bare = button.sizeHint();
    button.setCapsule(toQColor(Theme::danger), QMarginsF(6, 1.5, 6, 1.5));
    EXPECT_EQ(button.sizeHint(), bare + QSize(12, 3));
    button.resize(button.sizeHint());
    const QImage image = renderWidget(button);
    EXPECT_EQ(QColor(image.pixel(image.width() / 2, 1)), toQColor(Theme::danger));
}

} // namespace
} // namespace quarry
