#include "app/views/chrome/status_bar.h"

#include "chrome_fixture.h"

#include "app/model/run/scan_controller.h"
#include "app/model/window/theme.h"
#include "app/views/chrome/comparison_popover.h"
#include "app/views/chrome/diff_chip.h"
#include "app/views/chrome/status_summary.h"
#include "app/views/chrome/warnings_popover.h"
#include "app/views/controls/plain_button.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/spinner.h"
#include "app/views/text.h"
#include "app/views/theme_color.h"
#include "support/drawn_text.h"
#include "support/locale_fixture.h"
#include "support/shown_text.h"
#include "support/view_snapshot.h"

#include <QLabel>
#include <QTest>

namespace quarry {
namespace {

using namespace std::chrono_literals;
using testing::ChromeTest;

class StatusBarTest : public ChromeTest {
protected:
    // A run over 20 addresses in which `alive` hosts answer and `dead` do not, lasting 4.2 s.
    void finishedRun(int alive, int dead = 0) {
        startRun();
        std::vector<ScanEvent> events{ProgressEvent{20, 20}};
        for (int i = 1; i <= alive + dead; ++i) {
            Host host = aliveHost("10.0.0." + std::to_string(i));
            if (i > alive) {
                host.status = Host::Status::dead;
            }
            events.emplace_back(HostEvent{host});
        }
        feed(events);
        clock->advance(4200ms);
        feed({DoneEvent{}});
        endRun();
    }

    StatusBar& bar() {
        if (!m_bar) {
            m_bar = std::make_unique<StatusBar>(model(), [this] { return clock->wallNow(); });
            m_bar->resize(1340, 24);
        }
        m_bar->refresh();
        return *m_bar;
    }

    // A baseline in which 10.0.0.1 answered with another name and 10.0.0.50 answered too.
    ScanSnapshot baseline() {
        ScanSnapshot snapshot;
        snapshot.createdAt = std::chrono::sys_seconds(std::chrono::seconds(1'700'000'000));
        for (const char* ip : {"10.0.0.1", "10.0.0.50", "10.0.0.9"}) {
            Host record(aliveHost(ip));
            record.hostname = std::string("old-") + ip;
            snapshot.hosts.push_back(record);
        }
        return snapshot;
    }

    std::unique_ptr<StatusBar> m_bar;
};

TEST_F(StatusBarTest, SummaryForModelStates) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        const char* english;
        const char* french;
    };
    const std::vector<Case> cases{
        {"launch", [] {}, "", ""},
        {"finished run", [this] { finishedRun(12); }, "12 devices \u00B7 20 addresses \u00B7 4.2 s",
         "12 appareils \u00B7 20 adresses \u00B7 4,2 s"},
        {"all dead", [this] { finishedRun(0, 3); }, "0 device \u00B7 20 addresses \u00B7 4.2 s",
         "0 appareil \u00B7 20 adresses \u00B7 4,2 s"},
        {"search hides some",
         [this] {
             finishedRun(12);
             controller().list().setSearchQuery("10.0.0.1");
         },
         "4/12 devices \u00B7 20 addresses \u00B7 4.2 s",
         "4/12 appareils \u00B7 20 adresses \u00B7 4,2 s"},
        {"search shows all",
         [this] {
             finishedRun(12);
             controller().list().setSearchQuery("10.0.0");
         },
         "12 devices \u00B7 20 addresses \u00B7 4.2 s",
         "12 appareils \u00B7 20 adresses \u00B7 4,2 s"},
        {"dead shown under a filter",
         [this] {
             finishedRun(2, 2);
             model().scan().list().chooseShowDeadHosts(true);
             controller().list().setSearchQuery("10.0.0");
         },
         "4/2 devices \u00B7 20 addresses \u00B7 4.2 s",
         "4/2 appareils \u00B7 20 adresses \u00B7 4,2 s"},
        {"one selected",
         [this] {
             finishedRun(1);
             controller().hosts().setSelection({controller().hosts().all()[0].id});
         },
         "1 device \u00B7 20 addresses \u00B7 4.2 s \u00B7 1 selected",
         "1 appareil \u00B7 20 adresses \u00B7 4,2 s \u00B7 1 sélectionné"},
        {"scanning",
         [this] {
             startRun();
             feed({ProgressEvent{1, 1}});
         },
         "1 address \u00B7 0.0 s", "1 adresse \u00B7 0,0 s"},
        {"stopped",
         [this] {
             startRun();
             feed({ProgressEvent{3, 20}, HostEvent{aliveHost("10.0.0.1")}});
             clock->advance(65s);
             controller().stop();
             settle();
         },
         "1 device \u00B7 1:05", "1 appareil \u00B7 1:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        EXPECT_EQ(statusSummary(controller()), c.english);
        EXPECT_EQ(bar().summaryLabel()->text().toStdString(), c.english);
        {
            LanguageGuard french(AppLanguage::fr);
            EXPECT_EQ(statusSummary(controller()), c.french);
        }
        controller().list().setSearchQuery("");
        controller().hosts().setSelection({});
        model().scan().list().chooseShowDeadHosts(false);
    }
}

TEST_F(StatusBarTest, CountdownUsesTheLanguageSeparatorNeverTheLocale) {
    FrenchLocale locale;
    struct Case {
        double seconds;
        const char* english;
        const char* french;
    };
    const std::vector<Case> cases{
        {29.0, "rescan in 29.0 s", "rescan dans 29,0 s"},
        {59.96, "rescan in 60.0 s", "rescan dans 60,0 s"},
        {300.0, "rescan in 5:00", "rescan dans 5:00"},
        {0.0, "rescan in 0.0 s", "rescan dans 0,0 s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rescanCountdownText(c.seconds), c.english);
        LanguageGuard french(AppLanguage::fr);
        EXPECT_EQ(rescanCountdownText(c.seconds), c.french);
    }
}

TEST_F(StatusBarTest, CountdownShowsWhileARescanIsPending) {
    EXPECT_FALSE(bar().countdownLabel()->isVisibleTo(&bar()));
    model().scan().settings().chooseRescanInterval(RescanInterval::s30);
    finishedRun(2);
    ASSERT_TRUE(controller().rescan().nextAt());
    clock->advance(1500ms);
    EXPECT_TRUE(bar().countdownLabel()->isVisibleTo(&bar()));
    EXPECT_EQ(bar().countdownLabel()->text(), "rescan in 28.5 s");
    clock->advance(40s);
    EXPECT_EQ(bar().countdownLabel()->text(), "rescan in 0.0 s");
    model().scan().settings().chooseRescanInterval(RescanInterval::off);
    EXPECT_FALSE(bar().countdownLabel()->isVisibleTo(&bar()));
}

TEST_F(StatusBarTest, StatusTextIsRedOnlyWhileATargetErrorStands) {
    EXPECT_EQ(bar().statusLabel()->text(), "Choose a network to explore");
    EXPECT_EQ(bar().statusLabel()->colour(), toQColor(Theme::textDim));
    EXPECT_FALSE(bar().spinner()->isVisibleTo(&bar()));

    controller().settings().setRangeInput("<b>nonsense</b>");
    model().startScan();
    ASSERT_TRUE(controller().progress().lastError());
    EXPECT_EQ(bar().statusLabel()->colour(), toQColor(Theme::danger));
    EXPECT_EQ(bar().statusLabel()->textFormat(), Qt::PlainText);

    model().setRange("10.0.0.1-10.0.0.3");
    EXPECT_EQ(bar().statusLabel()->colour(), toQColor(Theme::textDim));
    startRun();
    EXPECT_TRUE(bar().spinner()->isVisibleTo(&bar()));
}

TEST_F(StatusBarTest, AStatusLongerThanItsRoomEndsInAnEllipsis) {
    for (const AppLanguage language : {AppLanguage::fr, AppLanguage::en}) {
        LanguageGuard guard(language);
        SCOPED_TRACE(rawValue(language));
        controller().settings().setRangeInput("10.0.0.0/24, lab");
        model().startScan();
        ASSERT_TRUE(controller().progress().lastError());
        bar().resize(560, 24);
        bar().show();
        QApplication::processEvents();

        const PlainLabel& status = *bar().statusLabel();
        EXPECT_EQ(status.text(), qtext(*controller().progress().lastError()));
        const auto drawn = drawnTexts(*bar().statusLabel());
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_TRUE(drawn[0].text.endsWith(QChar(0x2026))) << drawn[0].text.toStdString();
        EXPECT_TRUE(status.text().startsWith(drawn[0].text.chopped(1)));
        EXPECT_LE(drawn[0].box.right(), status.width() + 0.5);
        // The buttons keep their room.
        for (const PlainButton* button : {bar().helpButton(), bar().versionButton()}) {
            EXPECT_EQ(button->width(), button->sizeHint().width());
        }
        saveViewSnapshot(bar(), QString::fromStdString("statusbar-long-status-" +
                                                       std::string(rawValue(language))));
        bar().hide();
    }
}

TEST_F(StatusBarTest, ChipsComeAndGoWithTheirData) {
    EXPECT_FALSE(bar().diffChip()->isVisibleTo(&bar()));
    EXPECT_FALSE(bar().warningsChip()->isVisibleTo(&bar()));

    startRun();
    feed({WarningEvent{ScanWarning::arpEmpty()}, WarningEvent{ScanWarning::icmpUnavailable()},
          WarningEvent{ScanWarning::bannerFetchFailures(2)}});
    EXPECT_EQ(bar().warningsChip()->text(), "3 warnings");
    feed({HostEvent{aliveHost("10.0.0.1")}, HostEvent{aliveHost("10.0.0.2")}, DoneEvent{}});
    endRun();
    controller().comparison().setBaseline(baseline());
    ASSERT_TRUE(bar().diffChip()->isVisibleTo(&bar()));
    EXPECT_EQ(bar().diffChip()->parts(), (QStringList{"+1", "~1", QStringLiteral("\u2212") + "2"}));
    EXPECT_TRUE(bar().diffChip()->toolTip().startsWith("Comparison with scan from "));

    bar().diffChip()->click();
    EXPECT_TRUE(model().presentation().isPresented(Presentation::diff));
    // A new run drops the comparison, and its popover with it.
    startRun();
    bar();
    EXPECT_FALSE(bar().diffChip()->isVisibleTo(&bar()));
    EXPECT_FALSE(model().presentation().isPresented(Presentation::diff));
    EXPECT_FALSE(bar().warningsChip()->isVisibleTo(&bar()));
}

TEST_F(StatusBarTest, RightGroupButtonsRaiseTheirFlags) {
    using P = Presentation;
    EXPECT_FALSE(bar().updateButton()->isVisibleTo(&bar()));
    EXPECT_EQ(bar().helpButton()->toolTip(), "User Guide (Ctrl+?)");
    EXPECT_EQ(bar().shortcutsButton()->text(), "Ctrl+/ shortcuts");
    EXPECT_TRUE(bar().versionButton()->text().startsWith("v"));
    bar().helpButton()->click();
    bar().shortcutsButton()->click();
    bar().versionButton()->click();
    EXPECT_TRUE(model().presentation().isPresented(P::help));
    EXPECT_TRUE(model().presentation().isPresented(P::shortcuts));
    EXPECT_TRUE(model().presentation().isPresented(P::about));
}

TEST_F(StatusBarTest, ComparisonPopoverListsMissingHostsByAddress) {
    finishedRun(1);
    ScanSnapshot snapshot;
    snapshot.createdAt = std::chrono::sys_seconds(std::chrono::seconds(1'700'000'000));
    const std::vector<std::pair<const char*, std::function<void(Host&)>>> records{
        {"10.0.0.20",
         [](auto& r) {
             r.hostname = "nas";
             r.vendor = "Synology";
         }},
        {"10.0.0.3",
         [](auto& r) {
             r.vendor = "<b>Acme</b>";
             r.mac = "aa:bb:cc:00:00:01";
         }},
        {"9.255.255.1", [](auto& r) { r.mac = "aa:bb:cc:00:00:02"; }},
        {"10.0.0.9", [](auto&) {}},
        {"not an address", [](auto&) {}},
    };
    for (const auto& [ip, fill] : records) {
        Host record(aliveHost(ip));
        fill(record);
        snapshot.hosts.push_back(record);
    }
    controller().comparison().setBaseline(snapshot);
    bar();
    model().presentation().setPresented(Presentation::diff, true);
    ComparisonPopover* popover = bar().comparisonPopover();
    ASSERT_TRUE(popover->isVisible());
    EXPECT_EQ(popover->figures(), (std::vector<int>{1, 0, 5}));
    const std::vector<std::pair<QString, QString>> expected{
        {"not an address", ""},      {"9.255.255.1", "aa:bb:cc:00:00:02"},
        {"10.0.0.3", "<b>Acme</b>"}, {"10.0.0.9", ""},
        {"10.0.0.20", "nas"},
    };
    EXPECT_EQ(popover->missingRows(), expected);
    // A descriptor from the saved file is shown as written, in its tooltip too.
    QStringList tips;
    for (const QLabel* label : popover->findChildren<QLabel*>()) {
        if (!label->toolTip().isEmpty()) {
            tips << shownToolTip(label->toolTip());
        }
    }
    EXPECT_TRUE(tips.contains(QStringLiteral("<b>Acme</b>"))) << tips.join(" | ").toStdString();

    popover->clearButton()->click();
    EXPECT_FALSE(controller().comparison().diff());
    EXPECT_FALSE(popover->isVisible());
    EXPECT_FALSE(model().presentation().isPresented(Presentation::diff));
    EXPECT_FALSE(bar().diffChip()->isVisibleTo(&bar()));
}

TEST_F(StatusBarTest, ComparisonPopoverShowsTwelveOfSixteenMissing) {
    finishedRun(0);
    ScanSnapshot snapshot;
    for (int i = 16; i >= 1; --i) {
        snapshot.hosts.emplace_back(aliveHost("10.0.1." + std::to_string(i)));
    }
    controller().comparison().setBaseline(snapshot);
    bar();
    model().presentation().setPresented(Presentation::diff, true);
    const auto rows = bar().comparisonPopover()->missingRows();
    EXPECT_EQ(bar().comparisonPopover()->figures()[2], 16);
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows.front().first, "10.0.1.1");
    EXPECT_EQ(rows.back().first, "10.0.1.12");
    // Escape closes it and clears the flag.
    QTest::keyClick(bar().comparisonPopover(), Qt::Key_Escape);
    EXPECT_FALSE(model().presentation().isPresented(Presentation::diff));
}

TEST_F(StatusBarTest, WarningsPopoverExplainsEachWarning) {
    startRun();
    feed({WarningEvent{ScanWarning::arpFailed("ip: <i>timed out</i>")},
          WarningEvent{ScanWarning::localNetworkDenied()}});
    bar().warningsChip()->click();
    WarningsPopover* popover = bar().warningsPopover();
    ASSERT_TRUE(popover->isVisible());
    const auto entries = popover->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first.toStdString(), controller().progress().warnings()[0].label());
    EXPECT_EQ(entries[1].second.toStdString(), controller().progress().warnings()[1].detail());
    popover->hide();
    EXPECT_FALSE(model().presentation().isPresented(Presentation::warnings));
}

// An open popover follows its source: what changes while it shows is in it at once, and it
// grows to fit.
TEST_F(StatusBarTest, OpenPopoversFollowWhatTheyShow) {
    startRun();
    feed({WarningEvent{ScanWarning::arpFailed("timed out")}});
    bar().warningsChip()->click();
    WarningsPopover* warnings = bar().warningsPopover();
    ASSERT_TRUE(warnings->isVisible());
    ASSERT_EQ(warnings->entries().size(), 1u);
    const int oneWarning = warnings->height();
    feed({WarningEvent{ScanWarning::localNetworkDenied()}});
    EXPECT_EQ(warnings->entries().size(), 2u);
    EXPECT_GT(warnings->height(), oneWarning);
    warnings->hide();
    feed({DoneEvent{}});
    endRun();

    ScanSnapshot snapshot;
    snapshot.hosts.emplace_back(aliveHost("10.0.1.1"));
    controller().comparison().setBaseline(snapshot);
    model().presentation().setPresented(Presentation::diff, true);
    ComparisonPopover* comparison = bar().comparisonPopover();
    ASSERT_TRUE(comparison->isVisible());
    ASSERT_EQ(comparison->missingRows().size(), 1u);
    const int oneMissing = comparison->height();
    snapshot.hosts.emplace_back(aliveHost("10.0.1.2"));
    controller().comparison().setBaseline(snapshot);
    EXPECT_EQ(comparison->missingRows().size(), 2u);
    EXPECT_GT(comparison->height(), oneMissing);
}

class StatusBarPictures : public StatusBarTest,
                          public ::testing::WithParamInterface<AppLanguage> {};

TEST_P(StatusBarPictures, IdleScanningWarningsAndComparison) {
    LanguageGuard language(GetParam());
    const std::string code(rawValue(GetParam()));
    controller().settings().setRangeInput("192.168.1.0/24");
    {
        const QImage image =
            saveViewSnapshot(bar(), QString::fromStdString("statusbar-idle-" + code));
        EXPECT_EQ(image.size(), QSize(1340, 24));
        EXPECT_EQ(QColor(image.pixel(700, 0)), toQColor(Theme::separator));
        EXPECT_EQ(QColor(image.pixel(700, 12)), toQColor(Theme::panel));
    }
    startRun("10.0.0.1-10.0.0.254");
    feed({ProgressEvent{97, 254}, HostEvent{aliveHost("10.0.0.1")}});
    clock->advance(2300ms);
    saveViewSnapshot(bar(), QString::fromStdString("statusbar-scanning-" + code));

    feed({WarningEvent{ScanWarning::arpEmpty()}, WarningEvent{ScanWarning::bannerFetchFailures(3)},
          HostEvent{aliveHost("10.0.0.2")}, DoneEvent{}});
    endRun();
    controller().comparison().setBaseline(baseline());
    model().scan().settings().chooseRescanInterval(RescanInterval::m5);
    controller().hosts().setSelection({controller().hosts().all()[0].id});
    const QImage image = saveViewSnapshot(bar(), QString::fromStdString("statusbar-done-" + code));
    const QRect chip = bar().diffChip()->geometry();
    // The chip's faint white fill lifts it off the panel.
    EXPECT_GT(QColor(image.pixel(chip.left() + 2, chip.top() + 2)).lightness(),
              toQColor(Theme::panel).lightness());

    model().presentation().setPresented(Presentation::diff, true);
    const QImage diff = saveViewSnapshot(*bar().comparisonPopover(),
                                         QString::fromStdString("popover-comparison-" + code));
    EXPECT_EQ(diff.width(), 340);
    EXPECT_EQ(QColor(diff.pixel(3, 3)), toQColor(Theme::panel));
    model().presentation().setPresented(Presentation::diff, false);

    model().presentation().setPresented(Presentation::warnings, true);
    const QImage warnings = saveViewSnapshot(*bar().warningsPopover(),
                                             QString::fromStdString("popover-warnings-" + code));
    EXPECT_EQ(warnings.width(), 340);
    EXPECT_GT(warnings.height(), 100);
    model().presentation().setPresented(Presentation::warnings, false);
}

INSTANTIATE_TEST_SUITE_P(Languages, StatusBarPictures,
                         ::testing::Values(AppLanguage::fr, AppLanguage::en),
                         [](const auto& info) { return std::string(rawValue(info.param)); });

} // namespace
} // namespace quarry
