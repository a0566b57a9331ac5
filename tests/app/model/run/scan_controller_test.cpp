#include "app/model/run/scan_controller.h"

#include "fake_timers.h"
#include "scripted_scan.h"
#include "support/language_guard.h"
#include "support/posted_events.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace quarry {
namespace {

using namespace std::chrono_literals;
using testing::FakeClock;
using testing::FakeTimers;
using testing::ScriptedScan;
using State = RunProgress::State;

// Runs what the controller has posted to itself (wake-ups of the run, yields of a long drain).
using quarry::testing::settle;

Host aliveHost(const std::string& ip) {
    Host host;
    host.ip = ip;
    host.status = Host::Status::alive;
    return host;
}

class ScanControllerTest : public ::testing::Test {
protected:
    explicit ScanControllerTest(bool honourStop = true) : scan(honourStop) {}

    ScanController& controller() {
        if (!m_controller) {
            ScanController::Operations operations;
            operations.scan = scan.operation();
            m_controller = std::make_unique<ScanController>(operations, clock, timers);
        }
        return *m_controller;
    }

    // Starts a run over `range` and returns the controller.
    ScanController& started(const std::string& range = "10.0.0.1-10.0.0.4") {
        auto& c = controller();
        c.settings().setRangeInput(range);
        c.start();
        return c;
    }

    void feed(const std::vector<ScanEvent>& events) {
        scan.push(events);
        settle();
    }
    void endStream() {
        scan.finish();
        settle();
    }

    LanguageGuard english{AppLanguage::en};
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeTimers> timers = std::make_shared<FakeTimers>(clock);
    ScriptedScan scan;

private:
    std::unique_ptr<ScanController> m_controller;
};

// --- Targets -----------------------------------------------------------------------------

TEST_F(ScanControllerTest, AnImportedListReplacesTheRangeAndIsCheckedOnlyForItsLength) {
    auto& c = controller();
    c.settings().setRangeInput("nonsense");
    ImportedTargets imported;
    imported.targets = {"10.0.0.9", "10.0.0.9"};
    c.settings().setImportedTargets(imported);
    EXPECT_TRUE(c.progress().canStart());
    c.start();
    ASSERT_EQ(scan.calls().size(), 1u);
    EXPECT_EQ(scan.calls()[0].addresses, imported.targets) << "taken as it stands";

    c.stop();
    imported.targets.assign(65'537, "10.0.0.1");
    c.settings().setImportedTargets(imported);
    const struct {
        AppLanguage language;
        std::string error;
    } tooLarge[] = {
        {AppLanguage::en, "List too large (65537 addresses). Narrow or split it."},
        {AppLanguage::fr, "Liste trop grande (65537 adresses). Réduisez-la ou scindez-la."},
    };
    for (const auto& [language, error] : tooLarge) {
        LanguageGuard guard(language);
        c.start();
        EXPECT_EQ(c.progress().lastError(), error);
    }
    EXPECT_EQ(scan.calls().size(), 1u);
}

TEST_F(ScanControllerTest, CanStartNeedsARangeTextOrAListAndNoRunInProgress) {
    auto& c = controller();
    EXPECT_FALSE(c.progress().canStart());
    c.settings().setRangeInput(" \n\t");
    EXPECT_FALSE(c.progress().canStart());
    c.settings().setRangeInput(",");
    EXPECT_TRUE(c.progress().canStart()) << "checked only when the run starts";
    c.start();
    EXPECT_EQ(c.progress().lastError(), "Enter an address range (e.g. 192.168.1.0/24).");
    EXPECT_EQ(c.progress().state(), State::idle());
    c.settings().setRangeInput("10.0.0.1");
    c.start();
    EXPECT_FALSE(c.progress().canStart());
    EXPECT_EQ(c.progress().lastError(), std::nullopt) << "a successful start clears the error";
}

// A view hears of the new targets before it hears that canStart may have changed, as it reads
// both when either comes.
TEST_F(ScanControllerTest, CanStartChangesAfterEveryoneHeardOfTheTargets) {
    struct Case {
        const char* name;
        std::function<void(ScanController&)> change;
        std::vector<std::string> heard;
    };
    ImportedTargets imported;
    imported.targets = {"10.0.0.9"};
    ScanSnapshot reopened;
    reopened.rangeInput = "10.0.0.0/30";
    const std::vector<Case> cases = {
        {"range",
         [](ScanController& c) { c.settings().setRangeInput("10.0.0.1"); },
         {"range", "canStart"}},
        {"same range", [](ScanController& c) { c.settings().setRangeInput("10.0.0.1"); }, {}},
        {"list",
         [&](ScanController& c) { c.settings().setImportedTargets(imported); },
         {"list", "canStart"}},
        {"saved scan",
         [&](ScanController& c) { c.applySnapshot(reopened); },
         {"list", "canStart", "range", "canStart"}},
    };
    auto& c = controller();
    c.settings().setRangeInput("10.0.0.2");
    std::vector<std::string> heard;
    QObject::connect(&c.settings(), &ScanSettings::rangeInputChanged, &c,
                     [&] { heard.push_back("range"); });
    QObject::connect(&c.settings(), &ScanSettings::importedTargetsChanged, &c,
                     [&] { heard.push_back("list"); });
    QObject::connect(&c.progress(), &RunProgress::canStartChanged, &c,
                     [&] { heard.push_back("canStart"); });
    for (const auto& tc : cases) {
        heard.clear();
        tc.change(c);
        EXPECT_EQ(heard, tc.heard) << tc.name;
    }
}

// --- The run -----------------------------------------------------------------------------

TEST_F(ScanControllerTest, MergesTheStreamIntoOneEntryPerAddress) {
    auto& c = started();
    EXPECT_EQ(c.progress().state(), State::scanning(0, 4));
    Host first = aliveHost("10.0.0.2");
    first.hostname = "nas.lan";
    first.rttMs = 1.5;
    Host second = aliveHost("10.0.0.3");
    Host later = aliveHost("10.0.0.2");
    later.ttl = 64; // no name: the first event's name stays
    feed({PhaseEvent{ScanPhase::discovery}, HostEvent{first}, HostEvent{second},
          ProgressEvent{3, 4}, PhaseEvent{ScanPhase::enrichment}, HostEvent{later}});

    ASSERT_EQ(c.hosts().all().size(), 2u);
    EXPECT_EQ(c.hosts().all()[0].id, first.id) << "the first event's identity and position";
    EXPECT_EQ(c.hosts().all()[0].hostname, "nas.lan");
    EXPECT_EQ(c.hosts().all()[0].ttl, 64);
    EXPECT_EQ(c.hosts().all()[1].ip, "10.0.0.3");
    EXPECT_EQ(c.hosts().byAddress("10.0.0.3")->id, second.id);
    EXPECT_EQ(c.hosts().byAddress("10.0.0.4"), std::nullopt);
    EXPECT_EQ(c.progress().phase(), ScanPhase::enrichment);
    EXPECT_EQ(c.progress().state(), State::scanning(3, 4));
    EXPECT_DOUBLE_EQ(c.progress().progressFraction(), 0.75);
    EXPECT_EQ(c.hosts().aliveCount(), 2);
}

TEST_F(ScanControllerTest, TheRunEndsWithItsStreamNotAtDone) {
    auto& c = started();
    feed({ProgressEvent{4, 4}, SweepEvent{4, 1, 0, 0}, DoneEvent{}});
    EXPECT_EQ(c.progress().state(), State::scanning(4, 4)) << "done alone ends nothing";
    clock->advance(250ms);
    endStream();
    EXPECT_EQ(c.progress().state(), State::done(4, 4));
    EXPECT_EQ(c.progress().lastDuration(), 0.25);
    EXPECT_TRUE(c.progress().canStart());
}

TEST_F(ScanControllerTest, ElapsedTicksWhileRunningAndFreezesAtTheEnd) {
    auto& c = started();
    QSignalSpy ticks(&c.progress(), &RunProgress::elapsedChanged);
    timers->advance(1s);
    EXPECT_DOUBLE_EQ(c.progress().elapsed(), 1.0);
    EXPECT_EQ(ticks.count(), 10) << "ten times a second, not per event";
    EXPECT_EQ(c.progress().lastDuration(), std::nullopt);
    endStream();
    timers->advance(1s);
    EXPECT_DOUBLE_EQ(c.progress().elapsed(), 1.0);
    EXPECT_EQ(timers->activeCount(), 0u) << "no timer outlives the run";
}

// The time shown moves on with each count; its own tick keeps quiet while counts come, so the
// status line changes once a tenth of a second, not twice.
TEST_F(ScanControllerTest, ElapsedMovesWithTheCountsAndItsTickKeepsOutOfTheirWay) {
    auto& c = started();
    QSignalSpy changes(&c.progress(), &RunProgress::elapsedChanged);
    timers->advance(50ms);
    for (int count = 1; count <= 10; ++count) {
        feed({ProgressEvent{count, 10}});
        EXPECT_DOUBLE_EQ(c.progress().elapsed(), 0.05 + 0.1 * (count - 1))
            << "with count " << count;
        timers->advance(100ms);
    }
    EXPECT_EQ(changes.count(), 10);
    timers->advance(300ms); // the counts have stopped: the tick takes over
    EXPECT_DOUBLE_EQ(c.progress().elapsed(), 1.3);
}

TEST_F(ScanControllerTest, StartDuringARunChangesNothing) {
    auto& c = started();
    feed({HostEvent{aliveHost("10.0.0.1")}});
    c.settings().setRangeInput("10.0.0.9");
    c.start();
    EXPECT_EQ(scan.calls().size(), 1u);
    EXPECT_EQ(c.hosts().all().size(), 1u);
    EXPECT_EQ(c.progress().lastError(), std::nullopt);
}

TEST_F(ScanControllerTest, AStartResetsTheShownRun) {
    auto& c = started();
    const Host host = aliveHost("10.0.0.1");
    feed({HostEvent{host}, WarningEvent{ScanWarning::arpEmpty()}});
    endStream();
    c.hosts().setSelection({host.id});
    c.start();
    EXPECT_TRUE(c.hosts().all().empty());
    EXPECT_TRUE(c.hosts().selection().empty());
    EXPECT_TRUE(c.progress().warnings().empty());
    EXPECT_EQ(c.progress().lastDuration(), std::nullopt);
    EXPECT_EQ(c.progress().state(), State::scanning(0, 4));
    feed({HostEvent{aliveHost("10.0.0.4")}});
    EXPECT_EQ(c.hosts().byAddress("10.0.0.4")->ip, "10.0.0.4")
        << "the index was emptied with the list";
    EXPECT_EQ(c.hosts().byAddress("10.0.0.1"), std::nullopt);
}

TEST_F(ScanControllerTest, MergesWarnings) {
    auto& c = started();
    feed({WarningEvent{ScanWarning::bannerFetchFailures(3)},
          WarningEvent{ScanWarning::arpFailed("tool missing")},
          WarningEvent{ScanWarning::arpFailed("tool missing")},
          WarningEvent{ScanWarning::arpFailed("timed out")},
          WarningEvent{ScanWarning::bannerFetchFailures(2)}});
    EXPECT_EQ(c.progress().warnings(),
              (std::vector<ScanWarning>{ScanWarning::bannerFetchFailures(5),
                                        ScanWarning::arpFailed("tool missing"),
                                        ScanWarning::arpFailed("timed out")}));
    c.stop();
    EXPECT_EQ(c.progress().warnings().size(), 3u) << "a stop keeps the warnings";
}

TEST_F(ScanControllerTest, AStreamThatNeverEndsKeepsScanningUntilStop) {
    auto& c = started();
    feed({ProgressEvent{2, 4}, DoneEvent{}});
    timers->advance(10min);
    EXPECT_EQ(c.progress().state(), State::scanning(2, 4));
    clock->advance(40ms);
    c.stop();
    EXPECT_EQ(c.progress().state(), State::stopped(2, 4));
    EXPECT_NEAR(*c.progress().lastDuration(), 600.04, 1e-9);
}

// Views that show only whether a run is on follow this, not the counts of every event.
TEST_F(ScanControllerTest, ScanningChangesWhenARunStartsOrEndsNotWithItsCounts) {
    auto& c = controller();
    c.settings().setRangeInput("10.0.0.1-10.0.0.4");
    QSignalSpy scanning(&c.progress(), &RunProgress::scanningChanged);
    c.start();
    EXPECT_EQ(scanning.count(), 1);
    feed({ProgressEvent{1, 4}, ProgressEvent{2, 4}, ProgressEvent{4, 4}});
    EXPECT_EQ(scanning.count(), 1) << "counts are neither a start nor an end";
    endStream();
    EXPECT_FALSE(c.progress().state().isScanning());
    EXPECT_EQ(scanning.count(), 2);
}

TEST_F(ScanControllerTest, AFailedStartAfterARunLeavesItsResultsAndItsRescan) {
    auto& c = started();
    feed({HostEvent{aliveHost("10.0.0.1")}, ProgressEvent{4, 4}});
    c.settings().setRescanInterval(RescanInterval::m1);
    endStream();
    ASSERT_TRUE(c.rescan().nextAt().has_value());
    const auto pending = *c.rescan().nextAt();
    c.settings().setRangeInput("10.0.0.1, bad");
    c.start();
    EXPECT_EQ(c.progress().lastError(), "Invalid range (item 2). Examples: 10.0.0.0/24, "
                                        "192.168.1.50-192.168.1.100");
    EXPECT_EQ(c.progress().state(), State::done(4, 4));
    EXPECT_EQ(c.hosts().all().size(), 1u);
    EXPECT_EQ(c.rescan().nextAt(), pending);
}

// Events the engine still emits after a stop or a restart: an engine that has not reached its
// next checkpoint yet.
class ScanControllerLateEventsTest : public ScanControllerTest {
protected:
    ScanControllerLateEventsTest() : ScanControllerTest(/*honourStop=*/false) {}
};

TEST_F(ScanControllerLateEventsTest, NothingOfAStoppedRunArrivesAndItNeverFinishes) {
    auto& c = started();
    feed({HostEvent{aliveHost("10.0.0.1")}, ProgressEvent{1, 4}});
    QSignalSpy states(&c.progress(), &RunProgress::stateChanged);
    c.stop();
    feed({HostEvent{aliveHost("10.0.0.2")}, ProgressEvent{4, 4}, DoneEvent{}});
    endStream();
    EXPECT_EQ(c.hosts().all().size(), 1u);
    EXPECT_EQ(c.progress().state(), State::stopped(1, 4));
    EXPECT_EQ(states.count(), 1) << "stopped once, never done";
}

TEST_F(ScanControllerLateEventsTest, ARestartDropsTheOldRunsEvents) {
    auto& c = started();
    feed({HostEvent{aliveHost("10.0.0.1")}});
    c.stop();
    c.settings().setRangeInput("10.0.1.1");
    c.start();
    scan.pushTo(0, HostEvent{aliveHost("10.0.0.2")});
    scan.pushTo(1, HostEvent{aliveHost("10.0.1.1")});
    scan.pushTo(0, ProgressEvent{4, 4});
    scan.finishRun(0);
    settle();
    EXPECT_EQ(c.progress().state(), State::scanning(0, 1))
        << "the old run's end is not this run's end";
    scan.pushTo(1, ProgressEvent{1, 1});
    endStream();
    EXPECT_EQ(c.progress().state(), State::done(1, 1));
    ASSERT_EQ(c.hosts().all().size(), 1u);
    EXPECT_EQ(c.hosts().all()[0].ip, "10.0.1.1");
}

// A run's events reach the main thread at most once a frame, whatever the engine sends; a run
// stopped or replaced within the frame brings nothing of its own when the frame ends.
TEST_F(ScanControllerLateEventsTest, EventsArriveOnceAFrameAndOnlyForTheRunOfTheMoment) {
    timers->setFrameInterval(33ms);
    auto& c = started("10.0.0.1-10.0.0.9");
    feed({HostEvent{aliveHost("10.0.0.1")}});
    EXPECT_EQ(c.hosts().all().size(), 1u) << "after a quiet frame, at once";
    QSignalSpy changes(&c.hosts(), &ScanHosts::hostsChanged);
    feed({HostEvent{aliveHost("10.0.0.2")}});
    feed({HostEvent{aliveHost("10.0.0.3")}, ProgressEvent{3, 9}});
    EXPECT_EQ(c.hosts().all().size(), 1u) << "within the frame, they wait for its end";
    timers->advance(33ms);
    EXPECT_EQ(c.hosts().all().size(), 3u);
    EXPECT_EQ(c.progress().state(), State::scanning(3, 9));
    EXPECT_EQ(changes.count(), 1) << "one drain for the frame";

    feed({HostEvent{aliveHost("10.0.0.4")}});
    c.stop();
    c.settings().setRangeInput("10.0.1.1-10.0.1.2");
    c.start();
    scan.pushTo(1, HostEvent{aliveHost("10.0.1.1")});
    scan.pushTo(0, HostEvent{aliveHost("10.0.0.5")});
    settle();
    EXPECT_TRUE(c.hosts().all().empty());
    timers->advance(33ms);
    ASSERT_EQ(c.hosts().all().size(), 1u);
    EXPECT_EQ(c.hosts().all()[0].ip, "10.0.1.1");
    scan.finishRun(0);
    scan.pushTo(1, ProgressEvent{2, 2});
    scan.finishRun(1);
    timers->advance(33ms);
    EXPECT_EQ(c.progress().state(), State::done(2, 2));
}

TEST_F(ScanControllerTest, AStopLeavesNoThreadOfTheRunBehind) {
    auto& c = started();
    EXPECT_EQ(scan.liveRuns(), 1);
    // The run's own thread, by its id: a count of the process's threads also moves with threads
    // that other tests left ending.
    const auto task = "/proc/self/task/" + std::to_string(scan.threadOf(0));
    ASSERT_TRUE(std::filesystem::exists(task));
    c.stop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !std::filesystem::exists(task); }, 5000));
    EXPECT_EQ(scan.liveRuns(), 0);
}

TEST_F(ScanControllerTest, AHandlerThatStopsTheRunEndsTheDrainAtOnce) {
    auto& c = started();
    QObject::connect(&c.hosts(), &ScanHosts::hostAppended, &c, [&c] { c.stop(); });
    feed({HostEvent{aliveHost("10.0.0.1")}, HostEvent{aliveHost("10.0.0.2")}});
    EXPECT_EQ(c.hosts().all().size(), 1u);
    EXPECT_EQ(c.progress().state(), State::stopped(0, 4));
}

// The views follow the run's progress, its hosts and the list from three objects: what one of
// them announces before another reaches the views in that order.
TEST_F(ScanControllerTest, APartsSignalsComeInTheOrderOfTheirChanges) {
    auto& c = started();
    feed({PhaseEvent{ScanPhase::enrichment}, HostEvent{aliveHost("10.0.0.1")},
          WarningEvent{ScanWarning::arpEmpty()}});
    endStream();
    c.hosts().setSelection({c.hosts().all()[0].id});

    std::vector<std::string> heard;
    const auto record = [&](const auto* sender, auto signal, const char* name) {
        QObject::connect(sender, signal, &c, [&heard, name] { heard.emplace_back(name); });
    };
    const RunProgress* progress = &c.progress();
    record(progress, &RunProgress::stateChanged, "state");
    record(progress, &RunProgress::scanningChanged, "scanning");
    record(progress, &RunProgress::phaseChanged, "phase");
    record(progress, &RunProgress::lastDurationChanged, "lastDuration");
    record(progress, &RunProgress::warningsChanged, "warnings");
    record(progress, &RunProgress::progressFractionChanged, "fraction");
    record(progress, &RunProgress::canStartChanged, "canStart");
    record(&c.hosts(), &ScanHosts::selectionChanged, "selection");
    record(&c.hosts(), &ScanHosts::hostAppended, "appended");
    record(&c.hosts(), &ScanHosts::hostsReset, "reset");
    record(&c.hosts(), &ScanHosts::hostsChanged, "hosts");
    record(&c.hosts(), &ScanHosts::eventsFolded, "folded");
    record(&c.list(), &HostListView::filteredHostsChanged, "shown");

    c.start();
    EXPECT_EQ(heard, (std::vector<std::string>{"phase", "selection", "reset", "shown", "hosts",
                                               "warnings", "lastDuration", "state", "fraction",
                                               "scanning", "canStart"}));
    heard.clear();
    feed({ProgressEvent{1, 4}, HostEvent{aliveHost("10.0.0.2")}});
    EXPECT_EQ(heard, (std::vector<std::string>{"state", "fraction", "appended", "shown", "hosts",
                                               "folded"}))
        << "the count before the host it came before";
}

TEST_F(ScanControllerTest, ProgressCountsDrainedTogetherAreShownOnceInTheirPlace) {
    auto& c = started("10.0.0.0/22");
    settle();
    QSignalSpy states(&c.progress(), &RunProgress::stateChanged);
    std::vector<int> countAtPhase;
    QObject::connect(&c.progress(), &RunProgress::phaseChanged, &c,
                     [&] { countAtPhase.push_back(c.progress().state().scanned); });
    std::vector<ScanEvent> events;
    for (int scanned = 1; scanned <= 500; ++scanned) {
        events.emplace_back(std::in_place_type<ProgressEvent>, scanned, 1024);
    }
    events.push_back(PhaseEvent{ScanPhase::enrichment});
    events.push_back(ProgressEvent{1000, 1024});
    events.push_back(ProgressEvent{1024, 1024});
    feed(events);
    EXPECT_EQ(countAtPhase, std::vector<int>{500}) << "counts before an event are shown before it";
    EXPECT_EQ(c.progress().state(), State::scanning(1024, 1024));
    // A turn of the drain ends at a time budget, so a loaded machine takes a few more turns; a
    // change of state per count would be 502.
    EXPECT_LT(states.count(), 50) << "once a turn of the drain, not once a count";
}

// --- Automatic rescan --------------------------------------------------------------------

TEST_F(ScanControllerTest, AFinishedRunArmsTheNextOneFromItsEnd) {
    auto& c = started();
    c.settings().setRescanInterval(RescanInterval::m1);
    EXPECT_EQ(c.rescan().nextAt(), std::nullopt) << "nothing is armed during a run";
    endStream();
    ASSERT_EQ(c.rescan().nextAt(), clock->wallNow() + 60s);
    timers->advance(59s);
    EXPECT_EQ(scan.calls().size(), 1u);
    timers->advance(1s);
    settle();
    EXPECT_EQ(scan.calls().size(), 2u);
    EXPECT_EQ(c.progress().state(), State::scanning(0, 4));
    EXPECT_EQ(c.rescan().nextAt(), std::nullopt);
    clock->advance(5s);
    endStream();
    EXPECT_EQ(c.rescan().nextAt(), clock->wallNow() + 60s);
}

TEST_F(ScanControllerTest, ChoosingAnIntervalArmsOnlyAfterAFinishedRun) {
    struct Case {
        const char* name;
        std::function<void(ScanController&, ScriptedScan&)> reach;
        bool armed;
    };
    const std::vector<Case> cases = {
        {"idle", [](ScanController&, ScriptedScan&) {}, false},
        {"scanning", [](ScanController& c, ScriptedScan&) { c.start(); }, false},
        {"stopped",
         [](ScanController& c, ScriptedScan&) {
             c.start();
             c.stop();
         },
         false},
        {"done",
         [](ScanController& c, ScriptedScan& s) {
             c.start();
             s.finish();
             settle();
         },
         true},
    };
    for (const auto& tc : cases) {
        ScriptedScan localScan;
        ScanController::Operations operations;
        operations.scan = localScan.operation();
        ScanController c(operations, clock, timers);
        c.settings().setRangeInput("10.0.0.1");
        tc.reach(c, localScan);
        c.settings().setRescanInterval(RescanInterval::s30);
        EXPECT_EQ(c.rescan().nextAt().has_value(), tc.armed) << tc.name;
    }
}

TEST_F(ScanControllerTest, ReChoosingTheSameIntervalRestartsTheCountdown) {
    auto& c = started();
    c.settings().setRescanInterval(RescanInterval::m5);
    endStream();
    timers->advance(2min);
    c.settings().setRescanInterval(RescanInterval::m5);
    EXPECT_EQ(c.rescan().nextAt(), clock->wallNow() + 5min);
    c.settings().setRescanInterval(RescanInterval::off);
    EXPECT_EQ(c.rescan().nextAt(), std::nullopt);
    EXPECT_EQ(timers->activeCount(), 0u);
}

TEST_F(ScanControllerTest, ARescanWithNothingToScanEndsTheChain) {
    auto& c = started();
    c.settings().setRescanInterval(RescanInterval::s30);
    endStream();
    c.settings().setRangeInput("");
    timers->advance(30s);
    settle();
    EXPECT_EQ(c.rescan().nextAt(), std::nullopt);
    EXPECT_EQ(scan.calls().size(), 1u);
    EXPECT_EQ(c.progress().state().kind, State::Kind::done);
}

TEST_F(ScanControllerTest, StopInDoneCancelsThePendingRescanAndKeepsDone) {
    auto& c = started();
    c.settings().setRescanInterval(RescanInterval::s30);
    feed({ProgressEvent{4, 4}});
    endStream();
    c.stop();
    EXPECT_EQ(c.progress().state(), State::done(4, 4));
    EXPECT_EQ(c.rescan().nextAt(), std::nullopt);
    timers->advance(1min);
    settle();
    EXPECT_EQ(scan.calls().size(), 1u);
}

} // namespace
} // namespace quarry
