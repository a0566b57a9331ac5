#include "app/model/app_model.h"

#include "support/app_model_fixture.h"

namespace quarry {
namespace {

using namespace std::chrono_literals;
using testing::AppModelTest;

class AppModelStatusTest : public AppModelTest {
protected:
    // A finished run of `alive` answering hosts that lasted `duration`.
    void finishedRun(int alive, std::chrono::milliseconds duration) {
        startRun();
        std::vector<ScanEvent> events{ProgressEvent{20, 20}};
        for (int i = 1; i <= alive; ++i) {
            events.emplace_back(HostEvent{aliveHost("10.0.0." + std::to_string(i))});
        }
        feed(events);
        clock->advance(duration);
        feed({DoneEvent{}});
        endRun();
    }
};

TEST_F(AppModelStatusTest, IdleLineNamesTheRangeAsTyped) {
    EXPECT_EQ(model().status().statusMessage(), "Choose a network to explore");
    controller().settings().setRangeInput(" 10.0.0.0/24");
    EXPECT_EQ(model().status().statusMessage(), "Ready to scan  10.0.0.0/24");
    LanguageGuard french(AppLanguage::fr);
    EXPECT_EQ(model().status().statusMessage(), "Prêt à scanner  10.0.0.0/24");
}

TEST_F(AppModelStatusTest, FinishedRunCountsAnsweringHostsWithTheDuration) {
    struct Case {
        int alive;
        std::chrono::milliseconds duration;
        const char* english;
        const char* french;
    };
    const std::vector<Case> cases{
        {12, 4200ms, "12 devices found in 4.2 s", "12 appareils trouvés en 4,2 s"},
        {1, 800ms, "1 device found in 0.8 s", "1 appareil trouvé en 0,8 s"},
        {2, 59960ms, "2 devices found in 60.0 s", "2 appareils trouvés en 60,0 s"},
        {2, 60000ms, "2 devices found in 1:00", "2 appareils trouvés en 1:00"},
        {2, 65400ms, "2 devices found in 1:05", "2 appareils trouvés en 1:05"},
        {2, 3725900ms, "2 devices found in 62:05", "2 appareils trouvés en 62:05"},
        {0, 4200ms, "No device responded", "Aucun appareil n'a répondu"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        finishedRun(c.alive, c.duration);
        EXPECT_EQ(model().status().statusMessage(), c.english);
        LanguageGuard french(AppLanguage::fr);
        EXPECT_EQ(model().status().statusMessage(), c.french);
    }
}

TEST_F(AppModelStatusTest, RunningAndStoppedRunsShowProgressOrCounts) {
    startRun();
    feed({ProgressEvent{3, 20}, HostEvent{aliveHost("10.0.0.1")}});
    EXPECT_EQ(model().status().statusMessage(), label(ScanPhase::discovery) + " \u00B7 3/20");
    EXPECT_FALSE(model().status().isIndeterminate());

    feed({PhaseEvent{ScanPhase::enrichment}});
    EXPECT_EQ(model().status().statusMessage(), label(ScanPhase::enrichment));
    EXPECT_TRUE(model().status().isIndeterminate());

    controller().stop();
    settle();
    EXPECT_EQ(model().status().statusMessage(), "Scan stopped \u00B7 1 device");
}

TEST_F(AppModelStatusTest, TargetErrorShowsUntilAFlashCoversIt) {
    controller().settings().setRangeInput("not a range");
    controller().start();
    ASSERT_TRUE(controller().progress().lastError());
    EXPECT_EQ(model().status().statusMessage(), *controller().progress().lastError());

    model().status().flash("Copied");
    EXPECT_EQ(model().status().statusMessage(), "Copied");
    timers->advance(3s);
    EXPECT_EQ(model().status().statusMessage(), *controller().progress().lastError());
}

// The line says why the preferences wait, as a sentence, with or without a quit waiting too.
TEST_F(AppModelStatusTest, PreferencesHeldByAnotherProgramAreSaidInFullSentences) {
    const struct {
        bool quitWaits;
        AppLanguage language;
        const char* message;
    } cases[] = {
        {false, AppLanguage::en, "Preferences not saved yet: another program holds their lock."},
        {false, AppLanguage::fr,
         "Préférences pas encore enregistrées\u00A0: un autre programme les verrouille."},
        {true, AppLanguage::en,
         "Preferences not saved yet: another program holds their lock. Quit again to leave "
         "without them."},
        {true, AppLanguage::fr,
         "Préférences pas encore enregistrées\u00A0: un autre programme les verrouille. "
         "Quittez à nouveau pour partir sans elles."},
    };
    for (const auto& c : cases) {
        LanguageGuard guard(c.language);
        model().status().setQuitWaitsForPreferences(c.quitWaits);
        model().status().setPreferencesWaiting(true);
        EXPECT_EQ(model().status().statusMessage(), c.message);
    }
}

TEST_F(AppModelStatusTest, NewerFlashKeepsItsFullTime) {
    auto& m = model();
    m.status().flash("first");
    timers->advance(1s);
    m.status().flash("second");
    timers->advance(2s); // three seconds after the first
    EXPECT_EQ(m.status().statusMessage(), "second");
    timers->advance(999ms);
    EXPECT_EQ(m.status().statusMessage(), "second");
    timers->advance(1ms);
    EXPECT_FALSE(m.status().statusFlash());
    EXPECT_EQ(m.status().statusMessage(), "Choose a network to explore");
}

TEST_F(AppModelStatusTest, FlashDuringAScanGivesBackCurrentProgress) {
    startRun();
    feed({ProgressEvent{3, 20}});
    model().status().flash("Address 10.0.0.1 copied");
    feed({ProgressEvent{9, 20}});
    EXPECT_EQ(model().status().statusMessage(), "Address 10.0.0.1 copied");
    timers->advance(3s);
    EXPECT_EQ(model().status().statusMessage(), label(ScanPhase::discovery) + " \u00B7 9/20");
}

} // namespace
} // namespace quarry
