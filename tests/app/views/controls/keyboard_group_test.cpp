// The keyboard of a pane of buttons: arrows move to the nearest button in their direction,
// Return presses, the pane is one Tab stop or one per button, and a rebuilt pane keeps the
// focus on the button that takes the place of the one that had it.
#include "app/views/controls/keyboard_group.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace quarry {
namespace {

// A field, then a pane of two rows of buttons: A B C above, D E below.
class KeyboardGroupTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        before = new QLineEdit;
        layout->addWidget(before);
        pane = new QWidget;
        grid = new QGridLayout(pane);
        layout->addWidget(pane);
        window.resize(300, 160);
    }

    void build(KeyboardGroup::TabStops stops, const std::vector<const char*>& titles) {
        group = new KeyboardGroup(stops, before, &window);
        rebuild(titles);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // The pane makes new buttons, three to a row, as panes rebuild, then drops the old ones.
    void rebuild(const std::vector<const char*>& titles) {
        std::vector<QAbstractButton*> made;
        for (const char* title : titles) {
            auto* button = new QPushButton(QString::fromUtf8(title), pane);
            grid->addWidget(button, int(made.size()) / 3, int(made.size()) % 3);
            made.push_back(button);
        }
        group->setItems(made);
        for (QAbstractButton* old : buttons) {
            delete old;
        }
        buttons = made;
        QApplication::processEvents();
    }

    QAbstractButton* named(const char* title) const {
        for (QAbstractButton* button : buttons) {
            if (button->text() == QString::fromUtf8(title)) {
                return button;
            }
        }
        return nullptr;
    }

    static QString focused() {
        auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        return button ? button->text() : QStringLiteral("(no button)");
    }

    QWidget window;
    QLineEdit* before = nullptr;
    QWidget* pane = nullptr;
    QGridLayout* grid = nullptr;
    KeyboardGroup* group = nullptr;
    std::vector<QAbstractButton*> buttons;
};

TEST_F(KeyboardGroupTest, ArrowsReachTheNearestButtonAndStayInThePaneAtItsEdges) {
    build(KeyboardGroup::TabStops::one, {"A", "B", "C", "D", "E"});
    named("A")->setFocus(Qt::TabFocusReason);
    struct Step {
        Qt::Key key;
        const char* reached;
    };
    const Step steps[] = {
        {Qt::Key_Right, "B"}, {Qt::Key_Right, "C"}, {Qt::Key_Right, "C"}, {Qt::Key_Down, "E"},
        {Qt::Key_Down, "E"},  {Qt::Key_Left, "D"},  {Qt::Key_Up, "A"},    {Qt::Key_Up, "A"},
    };
    for (const Step& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(focused(), QString::fromUtf8(step.reached)) << "after key " << step.key;
    }
}

TEST_F(KeyboardGroupTest, ReturnPressesTheButtonThatHasTheFocus) {
    build(KeyboardGroup::TabStops::one, {"A", "B"});
    QSignalSpy pressed(named("B"), &QAbstractButton::clicked);
    named("B")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(named("B"), Qt::Key_Return);
    QTest::keyClick(named("B"), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(pressed.count(), 2);
    EXPECT_EQ(focused(), "B");
}

// One stop: Tab from the field reaches the button last reached, and leaves the pane after it.
// One stop each: Tab goes through every button.
TEST_F(KeyboardGroupTest, TabReachesTheLastButtonReachedOrEachButton) {
    build(KeyboardGroup::TabStops::one, {"A", "B", "C"});
    named("A")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(named("A"), Qt::Key_Right);
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(focused(), "B");
    int stops = 0;
    for (QAbstractButton* button : buttons) {
        stops += button->focusPolicy() & Qt::TabFocus ? 1 : 0;
    }
    EXPECT_EQ(stops, 1);

    delete group;
    for (QAbstractButton* old : buttons) {
        delete old;
    }
    buttons.clear();
    group = new KeyboardGroup(KeyboardGroup::TabStops::each, before, &window);
    rebuild({"A", "B", "C"});
    before->setFocus(Qt::TabFocusReason);
    QStringList reached;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached << focused();
    }
    EXPECT_EQ(reached, (QStringList{"A", "B", "C"}));
}

// A pane rebuilt while one of its buttons has the focus: the focus goes to the new button of
// the same title, else to the one at its place, else to the nearest before it.
TEST_F(KeyboardGroupTest, ARebuildHandsTheFocusToTheButtonInItsPlace) {
    struct Case {
        const char* name;
        std::vector<const char*> after;
        const char* reached;
    };
    const Case cases[] = {
        {"the same title elsewhere", {"C", "A", "B"}, "B"},
        {"the title gone", {"A", "X", "C"}, "X"},
        {"the last one gone", {"A"}, "A"},
    };
    build(KeyboardGroup::TabStops::one, {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rebuild({"A", "B", "C"});
        named("B")->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(focused(), "B");
        rebuild(c.after);
        EXPECT_EQ(focused(), QString::fromUtf8(c.reached));
    }
}

} // namespace
} // namespace quarry
