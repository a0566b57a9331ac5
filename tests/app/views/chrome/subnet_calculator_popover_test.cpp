#include "app/views/chrome/subnet_calculator_popover.h"

#include "chrome_fixture.h"

#include "app/model/run/scan_controller.h"
#include "app/model/window/theme.h"
#include "app/views/controls/commit_field.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/controls/text_button.h"
#include "app/views/theme_color.h"
#include "support/view_snapshot.h"

#include <QApplication>
#include <QTest>

#include <fstream>

namespace quarry {
namespace {

using testing::ChromeTest;
using Rows = std::vector<std::pair<QString, QString>>;

class SubnetCalculatorTest : public ChromeTest {
protected:
    SubnetCalculatorPopover& popover() {
        if (!m_anchor) {
            m_anchor = std::make_unique<QWidget>();
            m_anchor->resize(26, 24);
            m_popover = new SubnetCalculatorPopover(model(), m_anchor.get());
        }
        return *m_popover;
    }

    std::unique_ptr<QWidget> m_anchor;
    SubnetCalculatorPopover* m_popover = nullptr;
};

TEST_F(SubnetCalculatorTest, RowsOrMessageForTheCommittedInput) {
    const QString arrow = QStringLiteral(" \u2192 ");
    struct Case {
        const char* input;
        Rows rows;
        const char* message;
    };
    const std::vector<Case> cases{
        {"", {}, "Enter an IPv4 CIDR to see network, broadcast, and host range."},
        {"   ", {}, "Invalid CIDR. Try 10.0.0.0/24."},
        {"10.0.0.1", {}, "Invalid CIDR. Try 10.0.0.0/24."},
        {"10.0.0.0/33", {}, "Invalid CIDR. Try 10.0.0.0/24."},
        {"10.0.0.1, 10.0.0.2", {}, "Invalid CIDR. Try 10.0.0.0/24."},
        {"10.0.0.0/24",
         {{"Network", "10.0.0.0"},
          {"Broadcast", "10.0.0.255"},
          {"Hosts", "10.0.0.1" + arrow + "10.0.0.254"},
          {"Count", "254 usable"},
          {"Netmask", "255.255.255.0"},
          {"Wildcard", "0.0.0.255"}},
         ""},
        {"10.1.2.3/32",
         {{"Network", "10.1.2.3"},
          {"Broadcast", "10.1.2.3"},
          {"Hosts", "10.1.2.3" + arrow + "10.1.2.3"},
          {"Count", "1 usable"},
          {"Netmask", "255.255.255.255"},
          {"Wildcard", "0.0.0.0"}},
         ""},
        {"0.0.0.0/0",
         {{"Network", "0.0.0.0"},
          {"Broadcast", "255.255.255.255"},
          {"Hosts", "0.0.0.1" + arrow + "255.255.255.254"},
          {"Count", "4294967294 usable"},
          {"Netmask", "0.0.0.0"},
          {"Wildcard", "255.255.255.255"}},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        CommitField* field = popover().inputField();
        field->setText(QString::fromUtf8(c.input));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(model().inputs().subnetInput(), c.input);
        EXPECT_EQ(popover().rows(), c.rows);
        EXPECT_EQ(popover().message(), c.message);
        EXPECT_EQ(popover().useAsRangeButton() != nullptr, !c.rows.empty());
    }
    LanguageGuard french(AppLanguage::fr);
    model().inputs().setSubnetInput("10.0.0.0/31");
    EXPECT_EQ(popover().rows()[3].second, "2 utilisables");
}

TEST_F(SubnetCalculatorTest, UseAsRangeTakesTheBlockAsTypedAndCloses) {
    QTemporaryDir folder;
    const auto list = std::filesystem::path(folder.path().toStdString()) / "targets.txt";
    std::ofstream(list) << "10.0.0.1\n";
    ASSERT_TRUE(controller().loadImportedFile(list));
    controller().progress().setLastError(std::string("refused"));

    model().inputs().setSubnetInput(" 192.168.1.77/24\t");
    popover();
    model().presentation().setPresented(Presentation::subnetCalculator, true);
    ASSERT_TRUE(popover().isVisible());
    EXPECT_EQ(popover().width(), 320);
    popover().useAsRangeButton()->click();
    EXPECT_EQ(controller().settings().rangeInput(), "192.168.1.77/24");
    EXPECT_FALSE(controller().settings().importedTargets());
    EXPECT_FALSE(controller().progress().lastError());
    EXPECT_FALSE(popover().isVisible());
    EXPECT_FALSE(model().presentation().isPresented(Presentation::subnetCalculator));
    EXPECT_TRUE(scan.calls().empty());
}

// Keys go where the focus is, as a keyboard sends them: the calculator opens with its field
// taking them, the typed block replacing the one shown; Tab reaches the button, Space takes it.
TEST_F(SubnetCalculatorTest, OpensWithTheKeysInItsField_TabAndSpaceUseTheBlock) {
    model().inputs().setSubnetInput("10.0.0.0/24");
    popover();
    model().presentation().setPresented(Presentation::subnetCalculator, true);
    ASSERT_TRUE(popover().isVisible());
    ASSERT_EQ(QApplication::focusWidget(), popover().inputField());
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "192.168.7.0/28");
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    settleWidgets();
    EXPECT_EQ(model().inputs().subnetInput(), "192.168.7.0/28");
    ASSERT_EQ(popover().rows().size(), 6u);
    EXPECT_EQ(popover().rows()[3].second, "14 usable");

    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), popover().useAsRangeButton());
    EXPECT_TRUE(FocusRing::shownFor(popover().useAsRangeButton()));
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
    EXPECT_EQ(controller().settings().rangeInput(), "192.168.7.0/28");
    EXPECT_FALSE(popover().isVisible());

    // Reopened, it takes the keys again, whatever had them when it closed.
    model().presentation().setPresented(Presentation::subnetCalculator, true);
    EXPECT_EQ(QApplication::focusWidget(), popover().inputField());
    model().presentation().setPresented(Presentation::subnetCalculator, false);
}

TEST_F(SubnetCalculatorTest, DisabledWhileScanningAndClosedByEscape) {
    model().inputs().setSubnetInput("10.0.0.0/24");
    startRun();
    popover();
    model().presentation().setPresented(Presentation::subnetCalculator, true);
    ASSERT_NE(popover().useAsRangeButton(), nullptr);
    EXPECT_FALSE(popover().useAsRangeButton()->isEnabled());
    QTest::keyClick(&popover(), Qt::Key_Escape);
    EXPECT_FALSE(model().presentation().isPresented(Presentation::subnetCalculator));
}

TEST_F(SubnetCalculatorTest, GoingWhileOpenClearsTheFlag) {
    popover();
    model().presentation().setPresented(Presentation::subnetCalculator, true);
    ASSERT_TRUE(popover().isVisible());
    m_anchor.reset();
    EXPECT_FALSE(model().presentation().isPresented(Presentation::subnetCalculator));
}

// Committing while the popover is shown replaces its result: the new rows and button must be
// on screen inside the popover, and the field keeps the height its text needs.
TEST_F(SubnetCalculatorTest, ACommitWhileShownKeepsEverythingInside) {
    popover();
    model().presentation().setPresented(Presentation::subnetCalculator, true);
    ASSERT_TRUE(popover().isVisible());
    for (const char* input : {"10.0.0.0/24", "nonsense", "192.168.1.0/30"}) {
        SCOPED_TRACE(input);
        CommitField* field = popover().inputField();
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromUtf8(input));
        QTest::keyClick(field, Qt::Key_Return);
        settleWidgets();
        ASSERT_TRUE(popover().isVisible());
        EXPECT_GE(field->height(), field->sizeHint().height());
        EXPECT_GE(popover().height(), popover().sizeHint().height());
        TextButton* button = popover().useAsRangeButton();
        EXPECT_EQ(button != nullptr, !popover().rows().empty());
        if (button) {
            EXPECT_TRUE(button->isVisible());
            const QRect inPopover(button->mapTo(&popover(), QPoint(0, 0)), button->size());
            EXPECT_TRUE(popover().rect().contains(inPopover)) << inPopover.bottom();
        }
    }
}

class SubnetCalculatorPictures : public SubnetCalculatorTest,
                                 public ::testing::WithParamInterface<AppLanguage> {};

TEST_P(SubnetCalculatorPictures, ValidAndInvalid) {
    LanguageGuard language(GetParam());
    const std::string code(rawValue(GetParam()));
    popover();
    model().presentation().setPresented(Presentation::subnetCalculator, true);
    const auto commitTyped = [this](const char* input) {
        popover().inputField()->selectAll();
        QTest::keyClicks(popover().inputField(), QString::fromUtf8(input));
        QTest::keyClick(popover().inputField(), Qt::Key_Return);
        settleWidgets();
    };
    commitTyped("192.168.1.0/24");
    const QImage image =
        saveViewSnapshot(popover(), QString::fromStdString("popover-subnet-" + code));
    EXPECT_EQ(image.width(), 320);
    EXPECT_EQ(QColor(image.pixel(3, 3)), toQColor(Theme::panel));
    const QRect button = popover().useAsRangeButton()->geometry();
    const QPoint inButton = popover().useAsRangeButton()->parentWidget()->mapTo(
        &popover(), QPoint(button.left() + 3, button.center().y()));
    EXPECT_EQ(QColor(image.pixel(inButton)), toQColor(Theme::accent));

    commitTyped("10.0.0.1, 10.0.0.2");
    saveViewSnapshot(popover(), QString::fromStdString("popover-subnet-invalid-" + code));
    model().presentation().setPresented(Presentation::subnetCalculator, false);
}

INSTANTIATE_TEST_SUITE_P(Languages, SubnetCalculatorPictures,
                         ::testing::Values(AppLanguage::fr, AppLanguage::en),
                         [](const auto& info) { return std::string(rawValue(info.param)); });

} // namespace
} // namespace quarry
