// The window driven from the keyboard alone through the export sheet, the subnet calculator and
// the port-scan sheet, at the smallest and the default window size: every key goes where the
// focus is, as a keyboard sends it. The pictures show the focus mark in both languages.
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "../window/window_fixture.h"
#include "app/model/files/export_format.h"
#include "app/views/chrome/subnet_calculator_popover.h"
#include "app/views/chrome/top_bar.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/controls/menu_mnemonics.h"
#include "app/views/controls/text_button.h"
#include "app/views/sheets/port_scan_sheet.h"
#include "app/views/text.h"
#include "app/views/window/sheet_presenter.h"
#include "scripted_port_pass.h"
#include "support/view_snapshot.h"

namespace quarry::testing {
namespace {

enum class WindowSize { minimum, standard };

class SheetsFromKeyboard
    : public WindowTest,
      public ::testing::WithParamInterface<std::tuple<AppLanguage, WindowSize>> {
protected:
    // Port scans reach no network: their probes wait for answers that never come.
    ScanController::Operations makeScanOperations() override {
        auto operations = WindowTest::makeScanOperations();
        operations.probePorts = portPass.probePorts();
        operations.readBanners = portPass.readBanners();
        return operations;
    }
    // The model goes before the port pass its scan reads.
    void TearDown() override {
        WindowTest::TearDown();
        resetModel();
    }

    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), key, modifiers);
        processEvents();
    }
    static void type(const char* text) {
        QTest::keyClicks(static_cast<QWidget*>(nullptr), QString::fromUtf8(text));
        processEvents();
    }
    void showWindow() {
        if (std::get<WindowSize>(GetParam()) == WindowSize::minimum) {
            showAtMinimumSize();
        } else {
            window().show();
            window().resize(MainWindow::defaultSize);
            processEvents();
        }
        activateWindow();
    }
    // What the window manager does once a sheet or a pop-up has gone (the offscreen platform
    // leaves no window active).
    void activateWindow() {
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    QString pictureName(const char* view) const {
        const auto [language, size] = GetParam();
        return QStringLiteral("keys-%1-%2-%3")
            .arg(QLatin1String(view), QLatin1String(rawValue(language).data()),
                 size == WindowSize::minimum ? QStringLiteral("min") : QStringLiteral("default"));
    }
    QDialog* openSheet() {
        QDialog* sheet = window().sheets().currentSheet();
        if (sheet) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(sheet));
        }
        return sheet;
    }

    ScriptedPortPass portPass;
};

TEST_P(SheetsFromKeyboard, ExportCalculatorAndPortScan) {
    LanguageGuard language(std::get<AppLanguage>(GetParam()));
    const auto ids = threeHosts();
    showWindow();

    // Export: the JSON of every device, copied.
    press(Qt::Key_E, Qt::ControlModifier);
    QDialog* exportSheet = openSheet();
    ASSERT_TRUE(exportSheet);
    press(Qt::Key_Down);
    for (int i = 0; i < 3; ++i) {
        press(Qt::Key_Tab);
    }
    press(Qt::Key_Right);
    EXPECT_EQ(model().inputs().exportFormat(), ExportFormat::json);
    EXPECT_FALSE(model().inputs().exportVisibleOnly());
    EXPECT_TRUE(FocusRing::shownFor(QApplication::focusWidget()));
    saveViewSnapshot(*exportSheet, pictureName("export"));
    press(Qt::Key_Tab); // Cancel
    press(Qt::Key_Tab); // Copy
    press(Qt::Key_Space);
    waitForOpen();
    ASSERT_FALSE(desktop.clipboard->texts.empty());
    EXPECT_EQ(desktop.clipboard->texts.back(),
              *model().documents().exporter().exportText(ExportFormat::json, false));
    EXPECT_FALSE(window().sheets().currentSheet());
    activateWindow();

    // The calculator, chosen in the tools menu: a block typed, then made the range.
    auto* bar = window().findChild<TopBar*>();
    const QString calculatorItem = localized("Calculateur de sous-réseau…", "Subnet Calculator…");
    for (QAction* item : bar->toolsMenu()->actions()) {
        if (MenuMnemonics::plain(item->text()) == calculatorItem) {
            item->trigger();
        }
    }
    processEvents();
    SubnetCalculatorPopover* calculator = bar->subnetCalculator();
    ASSERT_TRUE(calculator->isVisible());
    type("10.0.0.0/29");
    press(Qt::Key_Return);
    press(Qt::Key_Tab);
    EXPECT_TRUE(FocusRing::shownFor(calculator->useAsRangeButton()));
    saveViewSnapshot(*calculator, pictureName("calculator"));
    press(Qt::Key_Space);
    EXPECT_EQ(controller().settings().rangeInput(), "10.0.0.0/29");
    EXPECT_FALSE(calculator->isVisible());
    activateWindow();

    // Port scan of the three devices: a typed list, counted once Tab leaves the field.
    controller().hosts().setSelection(std::set<Uuid>(ids.begin(), ids.end()));
    press(Qt::Key_P, Qt::ControlModifier);
    QDialog* portSheet = openSheet();
    ASSERT_TRUE(portSheet);
    auto* ports = qobject_cast<PortScanSheet*>(window().sheets().currentContent());
    ASSERT_TRUE(ports);
    type("22,80,443");
    press(Qt::Key_Tab);
    EXPECT_EQ(ports->hintLine()->text(), localized("3 ports par appareil", "3 ports per device"));
    press(Qt::Key_Space);
    EXPECT_FALSE(model().inputs().fetchBanners());
    saveViewSnapshot(*portSheet, pictureName("portscan"));
    press(Qt::Key_Return);
    EXPECT_FALSE(window().sheets().currentSheet());
    EXPECT_EQ(model().inputs().portsInput(), "22,80,443");
    EXPECT_TRUE(controller().progress().portScanStatus().inProgress());
    ASSERT_EQ(portPass.probeCalls().size(), 1u);
    EXPECT_EQ(portPass.probeCalls()[0].ports, (std::vector<int>{22, 80, 443}));
    EXPECT_EQ(portPass.probedAddresses().size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    LanguagesAndSizes, SheetsFromKeyboard,
    ::testing::Combine(::testing::Values(AppLanguage::fr, AppLanguage::en),
                       ::testing::Values(WindowSize::minimum, WindowSize::standard)),
    [](const auto& info) {
        return std::string(rawValue(std::get<AppLanguage>(info.param))) +
               (std::get<WindowSize>(info.param) == WindowSize::minimum ? "_minimum" : "_default");
    });

} // namespace
} // namespace quarry::testing
