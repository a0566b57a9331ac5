// When the shared focus ring shows: for focus the keyboard brought, never for focus a click or
// the program gave, and no longer once the user clicks what it marks.
#include "app/views/controls/focus_ring.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quarry {
namespace {

// A field to start from, a control with its ring outside and a pane with its ring inside,
// holding a label that takes no focus.
class FocusRingTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        start = new QLineEdit;
        control = new QWidget;
        control->setFocusPolicy(Qt::StrongFocus);
        control->setFixedSize(80, 24);
        FocusRing::attach(control, 6);
        pane = new QScrollArea;
        pane->setFocusPolicy(Qt::StrongFocus);
        inside = new QLabel(QStringLiteral("row"));
        pane->setWidget(inside);
        pane->setWidgetResizable(true);
        FocusRing::attachToPane(pane);
        layout->addWidget(start);
        layout->addWidget(control);
        layout->addWidget(pane);
        window.resize(240, 200);
        show(window);
        start->setFocus(Qt::MouseFocusReason);
    }

    static void show(QWidget& top) {
        top.show();
        QApplication::setActiveWindow(&top);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&top));
    }
    static bool ringed(QWidget* target) {
        QApplication::processEvents();
        return FocusRing::shownFor(target) != nullptr;
    }

    QWidget window;
    QLineEdit* start = nullptr;
    QWidget* control = nullptr;
    QScrollArea* pane = nullptr;
    QLabel* inside = nullptr;
};

TEST_F(FocusRingTest, ShowsOnlyForFocusTheKeyboardBrought) {
    struct Case {
        Qt::FocusReason reason;
        bool shown;
    };
    const Case cases[] = {
        {Qt::TabFocusReason, true},      {Qt::BacktabFocusReason, true},
        {Qt::ShortcutFocusReason, true}, {Qt::MouseFocusReason, false},
        {Qt::OtherFocusReason, false},
    };
    for (QWidget* target : {control, static_cast<QWidget*>(pane)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(target->metaObject()->className()) + " reason " +
                         std::to_string(int(c.reason)));
            start->setFocus(Qt::MouseFocusReason);
            target->setFocus(c.reason);
            ASSERT_TRUE(target->hasFocus());
            EXPECT_EQ(ringed(target), c.shown);
        }
    }
    // The Tab key itself, both ways.
    start->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    ASSERT_TRUE(control->hasFocus());
    EXPECT_TRUE(ringed(control));
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    ASSERT_TRUE(pane->hasFocus());
    EXPECT_TRUE(ringed(pane));
    EXPECT_FALSE(ringed(control)) << "one ring, where the focus is";
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Backtab);
    EXPECT_TRUE(ringed(control));
}

// A click on what the ring marks, or inside a pane, means the user is pointing: the ring goes,
// also where the click moves no focus, and the keyboard brings it back.
TEST_F(FocusRingTest, AClickOnWhatItMarksTakesItAway) {
    for (QWidget* target : {control, static_cast<QWidget*>(pane)}) {
        SCOPED_TRACE(target->metaObject()->className());
        target->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(ringed(target));
        QWidget* clicked = target == pane ? static_cast<QWidget*>(inside) : target;
        QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_TRUE(target->hasFocus());
        EXPECT_FALSE(ringed(target));
        start->setFocus(Qt::TabFocusReason);
        target->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(ringed(target));
    }
    control->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_FALSE(ringed(control)) << "the focus went with the click";
}

// The focus that comes back from a menu comes back as it was.
TEST_F(FocusRingTest, FocusThatComesBackFromAMenuKeepsItsRingOrItsAbsence) {
    for (const bool byKeyboard : {true, false}) {
        SCOPED_TRACE(byKeyboard ? "by Tab" : "by a click");
        start->setFocus(Qt::MouseFocusReason);
        control->setFocus(byKeyboard ? Qt::TabFocusReason : Qt::MouseFocusReason);
        ASSERT_EQ(ringed(control), byKeyboard);
        QFocusEvent popupOut(QEvent::FocusOut, Qt::PopupFocusReason);
        QFocusEvent popupIn(QEvent::FocusIn, Qt::PopupFocusReason);
        QApplication::sendEvent(control, &popupOut);
        QApplication::sendEvent(control, &popupIn);
        EXPECT_EQ(ringed(control), byKeyboard);
    }
}

} // namespace
} // namespace quarry
