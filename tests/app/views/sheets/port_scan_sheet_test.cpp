// The port-scan sheet: port lists as the engine reads them, presets, the refusal, the targets.
#include <QCheckBox>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "app/model/host_fixtures.h"
#include "app/views/controls/commit_field.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/controls/text_button.h"
#include "app/views/sheets/choice_chip.h"
#include "app/views/sheets/port_scan_sheet.h"
#include "app/views/text.h"
#include "app/views/theme_color.h"
#include "core/probes/port_scanner.h"
#include "sheet_fixture.h"
#include "support/view_snapshot.h"

namespace quarry::testing {
namespace {

class PortScanSheetTest : public SheetTest {
protected:
    // Opens the sheet for the first `count` hosts of a finished scan.
    void target(std::size_t count) {
        if (controller().hosts().all().empty()) {
            twoHostsAndOneSilent();
        }
        std::set<Uuid> ids;
        for (std::size_t i = 0; i < count; ++i) {
            ids.insert(controller().hosts().all()[i].id);
        }
        model().beginPortScan(ids);
    }
    static void commit(PortScanSheet& sheet, const QString& text) {
        sheet.portField()->setText(text);
        emit sheet.portField()->committed(text);
    }
    static QString hint(const PortScanSheet& sheet) {
        return sheet.hintLine()->isVisibleTo(&sheet) ? sheet.hintLine()->text() : QString();
    }
    bool isOpen() { return model().presentation().isPresented(Presentation::portScan); }
};

TEST_F(PortScanSheetTest, HintCountsWhatTheEngineReads) {
    target(1);
    PortScanSheet sheet(model());
    sheet.show();
    EXPECT_EQ(hint(sheet), "11 ports per device");
    EXPECT_TRUE(sheet.presetChips()[0]->isSelected());
    struct Case {
        const char* input;
        const char* hint; // empty: the line takes no space
    };
    const Case cases[] = {
        {"22, 80", "2 ports per device"},
        {"22,22,80", "2 ports per device"},
        {"80-80", "1 port per device"},
        {"1-1024", "1024 ports per device"},
        {"", ""},
        {"0", ""},
        {"70000", ""},
        {"100-20", ""},
        {"ssh", ""},
        {"22,,80", "2 ports per device"}, // the engine skips empty pieces
    };
    for (const auto& c : cases) {
        commit(sheet, c.input);
        EXPECT_EQ(hint(sheet).toStdString(), c.hint) << c.input;
        EXPECT_EQ(hint(sheet).isEmpty(), !PortScanner::parsePorts(c.input).has_value());
        EXPECT_EQ(model().inputs().portsInput(), c.input);
    }
    EXPECT_FALSE(sheet.presetChips()[0]->isSelected());
    commit(sheet, "1-1024");
    EXPECT_TRUE(sheet.presetChips()[2]->isSelected()) << "1-1024 typed by hand is the preset";
}

TEST_F(PortScanSheetTest, BadListIsRefusedUntilAPresetOrACommit) {
    target(2);
    model().presentation().setPresented(Presentation::portScan, true);
    PortScanSheet sheet(model());
    sheet.show();
    commit(sheet, "100-20");
    sheet.startButton()->click();
    EXPECT_TRUE(isOpen()) << "the sheet stays open";
    ASSERT_TRUE(sheet.error());
    EXPECT_EQ(hint(sheet), "Invalid list. Example: 22, 80, 443, 8000-8100");
    EXPECT_EQ(sheet.hintLine()->palette().color(QPalette::WindowText), toQColor(Theme::danger));
    EXPECT_FALSE(controller().progress().portScanStatus().inProgress()) << "nothing was started";

    sheet.presetChips()[1]->click();
    EXPECT_FALSE(sheet.error());
    EXPECT_EQ(model().inputs().portsInput(), PortScanner::webPortsInput);
    EXPECT_EQ(hint(sheet), "8 ports per device");

    commit(sheet, "x");
    sheet.startButton()->click();
    ASSERT_TRUE(sheet.error());
    commit(sheet, "y");
    EXPECT_FALSE(sheet.error()) << "a commit clears it, even of a bad list";
}

TEST_F(PortScanSheetTest, StartRunsTheCommittedListOnTheTargets) {
    target(1);
    model().presentation().setPresented(Presentation::portScan, true);
    PortScanSheet sheet(model());
    sheet.show();
    EXPECT_EQ(sheet.findChild<QLabel*>()->text(), "Scan Ports");
    sheet.bannerBox()->click();
    EXPECT_FALSE(model().inputs().fetchBanners());
    sheet.portField()->setFocus();
    sheet.portField()->selectAll();
    QTest::keyClicks(sheet.portField(), "22");
    QTest::keyClick(sheet.portField(), Qt::Key_Return); // commits, then starts
    EXPECT_EQ(model().inputs().portsInput(), "22");
    EXPECT_FALSE(isOpen());
    EXPECT_TRUE(controller().progress().portScanStatus().inProgress());
}

// The targets (the last two of three hosts) are places in the list: a target removed while the
// sheet is open is not scanned, the others still are, also when a host before them goes, and a
// list replaced meanwhile leaves none.
TEST_F(PortScanSheetTest, StartScansTheTargetsTheListStillHolds) {
    struct Case {
        const char* what;
        std::function<void(const std::vector<Uuid>&)> change;
        std::vector<std::string> probed; // none: no scan
    };
    const Case cases[] = {
        {"nothing", [](const auto&) {}, {"10.0.0.1", "10.0.0.2"}},
        {"a host before them removed",
         [this](const auto& ids) { controller().deleteHosts({ids[0]}); },
         {"10.0.0.1", "10.0.0.2"}},
        {"a target removed",
         [this](const auto& ids) { controller().deleteHosts({ids[1]}); },
         {"10.0.0.2"}},
        {"the list replaced",
         [this](const auto&) { controller().applySnapshot(test::scanOf(3)); },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        controller().stop();
        controller().applySnapshot(test::scanOf(3));
        std::vector<Uuid> ids;
        for (const Host& host : controller().hosts().all()) {
            ids.push_back(host.id);
        }
        ASSERT_EQ(ids.size(), 3u);
        const auto calls = portPass.probeCalls().size();
        controller().hosts().setSelection({ids[1], ids[2]});
        model().beginPortScan();
        ASSERT_TRUE(isOpen());
        c.change(ids);
        model().inputs().setPortsInput("22");
        EXPECT_TRUE(model().startPortScan());
        if (c.probed.empty()) {
            EXPECT_EQ(portPass.probeCalls().size(), calls);
        } else {
            ASSERT_EQ(portPass.probeCalls().size(), calls + 1);
            EXPECT_EQ(portPass.probedAddresses(), c.probed);
        }
    }
}

// The sheet opens with the list selected in the field; Tab leaves the field for the banner box
// and commits the typed list, so the hint counts it before Start; the presets come round next.
TEST_F(PortScanSheetTest, TabCommitsTheTypedListAndMovesOn) {
    target(2);
    PortScanSheet sheet(model());
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    const auto press = [](Qt::Key key) { QTest::keyClick(static_cast<QWidget*>(nullptr), key); };
    ASSERT_EQ(QApplication::focusWidget(), sheet.portField());
    QTest::keyClicks(static_cast<QWidget*>(nullptr), "22,22,80");
    EXPECT_EQ(hint(sheet), "11 ports per device") << "nothing committed while typing";
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), sheet.bannerBox());
    EXPECT_EQ(model().inputs().portsInput(), "22,22,80");
    EXPECT_EQ(hint(sheet), "2 ports per device");
    press(Qt::Key_Space);
    EXPECT_FALSE(model().inputs().fetchBanners());

    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), sheet.presetChips()[0]);
    EXPECT_TRUE(FocusRing::shownFor(sheet.presetChips()[0]));
    press(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), sheet.presetChips()[1]);
    EXPECT_EQ(model().inputs().portsInput(), "22,22,80") << "the arrows only reach a preset";
    press(Qt::Key_Space);
    EXPECT_EQ(model().inputs().portsInput(), PortScanner::webPortsInput);
    EXPECT_EQ(hint(sheet), "8 ports per device");
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), sheet.portField());
    EXPECT_EQ(sheet.portField()->text(), qtext(PortScanner::webPortsInput));
}

TEST_F(PortScanSheetTest, SubtitleCountsTargets_NoTargetNoStart) {
    struct Case {
        std::size_t targets;
        AppLanguage language;
        const char* subtitle;
    };
    const Case cases[] = {
        {1, AppLanguage::en, "1 device · direct unprivileged TCP connections"},
        {2, AppLanguage::en, "2 devices · direct unprivileged TCP connections"},
        {1, AppLanguage::fr, "1 appareil · connexions TCP directes, sans privilèges"},
        {2, AppLanguage::fr, "2 appareils · connexions TCP directes, sans privilèges"},
    };
    for (const auto& c : cases) {
        LanguageGuard guard(c.language);
        target(c.targets);
        PortScanSheet sheet(model());
        bool found = false;
        for (const auto* label : sheet.findChildren<QLabel*>()) {
            found = found || label->text() == QString::fromUtf8(c.subtitle);
        }
        EXPECT_TRUE(found) << c.subtitle;
        EXPECT_TRUE(sheet.startButton()->isEnabled());
    }
}

TEST_F(PortScanSheetTest, WithoutTargetsStartIsDisabled) {
    PortScanSheet sheet(model());
    EXPECT_FALSE(sheet.startButton()->isEnabled());
}

// The banner box unchecked stands out from the panel as the preferences' boxes do, and the
// default list, longer than the field, shows its first port.
TEST_F(PortScanSheetTest, BannerBoxVisibleAndListShowsItsStart) {
    model().inputs().setFetchBanners(false);
    PortScanSheet sheet(model());
    sheet.show();
    QApplication::processEvents();
    EXPECT_EQ(sheet.portField()->cursorPosition(), 0);

    QCheckBox* box = sheet.findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    ASSERT_FALSE(box->isChecked());
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    const QImage image = box->grab().toImage();
    const QColor panel = toQColor(Theme::panel);
    int contrast = 0;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
        for (int x = indicator.left(); x <= indicator.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            contrast = std::max({contrast, std::abs(pixel.red() - panel.red()),
                                 std::abs(pixel.green() - panel.green()),
                                 std::abs(pixel.blue() - panel.blue())});
        }
    }
    EXPECT_GE(contrast, 48) << "the unchecked box's outline against the panel";
}

class PortScanSheetPicture : public SheetTest, public ::testing::WithParamInterface<AppLanguage> {};

TEST_P(PortScanSheetPicture, LooksRight) {
    LanguageGuard guard(GetParam());
    twoHostsAndOneSilent();
    model().beginPortScan(
        std::set<Uuid>{controller().hosts().all()[0].id, controller().hosts().all()[1].id});
    const char* suffix = GetParam() == AppLanguage::fr ? "fr" : "en";
    PortScanSheet sheet(model());
    const QImage image = saveViewSnapshot(sheet, QStringLiteral("sheet-portscan-%1").arg(suffix));
    EXPECT_EQ(image.width(), 420);
    EXPECT_EQ(image.pixelColor(4, 4), toQColor(Theme::panel));
    const QRect chip = sheet.presetChips()[0]->geometry();
    EXPECT_EQ(image.pixelColor(chip.left() + 3, chip.center().y()), toQColor(Theme::accent));

    // The refusal, in the danger colour, with the banner box unchecked.
    model().inputs().setFetchBanners(false);
    model().inputs().setPortsInput("100-20");
    sheet.startButton()->click();
    const QImage refused =
        saveViewSnapshot(sheet, QStringLiteral("sheet-portscan-error-%1").arg(suffix));
    EXPECT_EQ(refused.width(), 420);
}

INSTANTIATE_TEST_SUITE_P(Languages, PortScanSheetPicture,
                         ::testing::Values(AppLanguage::fr, AppLanguage::en));

} // namespace
} // namespace quarry::testing
