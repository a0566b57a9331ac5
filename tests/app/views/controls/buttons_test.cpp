#include "app/views/controls/action_chip.h"
#include "app/views/controls/icon_button.h"
#include "app/views/controls/text_button.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "app/model/window/theme.h"
#include "app/views/offscreen/offscreen_rendering.h"
#include "app/views/theme_color.h"

namespace quarry {
namespace {

// The fill, read at the middle of the left padding, away from the symbol and the text.
QColor fillOf(QWidget& widget) {
    const QImage image = renderWidget(widget);
    return QColor(image.pixel(3, image.height() / 2));
}

void hover(QWidget& widget) {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(&widget, &enter);
}

TEST(IconButton, ActiveAndDisabledIsTintedButIgnoresClicks) {
    IconButton button("sidebar.left");
    button.setTint(toQColor(Theme::accent));
    button.setActive(true);
    button.setEnabled(false);
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(fillOf(button), toQColor(Theme::accent));
    EXPECT_EQ(button.size(), QSize(26, 24));
}

TEST(IconButton, ClickRunsWhenEnabled) {
    IconButton button("star");
    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(TextButton, ProminentWinsOverDestructive) {
    TextButton both(QStringLiteral("Scan"));
    both.setProminent(true);
    both.setDestructive(true);
    EXPECT_EQ(fillOf(both), toQColor(Theme::accent));

    TextButton destructive(QStringLiteral("Delete"));
    destructive.setDestructive(true);
    EXPECT_EQ(fillOf(destructive), toQColor(Theme::danger));
}

TEST(TextButton, CompactIsSmallerAndNeverShrinksBelowItsText) {
    TextButton regular(QStringLiteral("Clear search"));
    TextButton compact(QStringLiteral("Clear search"));
    compact.setCompact(true);
    EXPECT_LT(compact.sizeHint().width(), regular.sizeHint().width());
    EXPECT_LT(compact.sizeHint().height(), regular.sizeHint().height());
    EXPECT_EQ(regular.minimumSizeHint(), regular.sizeHint());

    TextButton withSymbol(QStringLiteral("Clear search"));
    withSymbol.setSymbol("xmark");
    EXPECT_GT(withSymbol.sizeHint().width(), regular.sizeHint().width());
}

// A repaint of part of the button, such as the dot pulsing on the Stop button's corner, gives
// the pixels of a whole paint there: the title is left out only where it cannot show.
TEST(TextButton, APartialRepaintGivesTheWholePaintsPixels) {
    TextButton button(QStringLiteral("Stop"));
    button.setSymbol("stop.fill");
    button.setDestructive(true);
    for (const QString& title : {QStringLiteral("Stop"), QStringLiteral("Arrêter la découverte")}) {
        button.setText(title);
        button.resize(button.sizeHint() + QSize(24, 0));
        const QImage whole = renderWidget(button);
        // The corner, then thin strips across the whole width, edges of the content included.
        std::vector<QRect> parts{QRect(button.width() - 6, 0, 6, 6)};
        for (int x = 0; x < button.width(); x += 3) {
            parts.push_back(QRect(x, 0, 2, button.height()) & button.rect());
        }
        for (const QRect& part : parts) {
            EXPECT_EQ(button.grab(part).toImage().convertToFormat(whole.format()), whole.copy(part))
                << title.toStdString() << " at x " << part.x();
        }
    }
}

TEST(ActionChip, WithoutActionItIsAPlainChip) {
    ActionChip chip(QStringLiteral("SSH"), toQColor(Theme::bonjour), QStringLiteral("help"));
    chip.show();
    hover(chip);
    EXPECT_FALSE(chip.isHoverFilled());
    EXPECT_NE(chip.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(chip.toolTip(), QStringLiteral("help"));
}

TEST(ActionChip, WithActionItFillsOnHoverAndRunsOnClick) {
    ActionChip chip(QStringLiteral("443"), toQColor(Theme::tcp), QStringLiteral("Open"));
    int runs = 0;
    chip.setAction([&] { ++runs; });
    chip.show();
    EXPECT_EQ(chip.cursor().shape(), Qt::PointingHandCursor);
    hover(chip);
    EXPECT_TRUE(chip.isHoverFilled());
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace quarry
