#include "app/model/run/scan_controller.h"

#include "fake_timers.h"
#include "scripted_port_pass.h"
#include "scripted_scan.h"

#include "core/probes/port_scanner.h"
#include "support/posted_events.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <type_traits>

namespace quarry {
namespace {

using namespace std::chrono_literals;
using State = RunProgress::State;

using quarry::testing::settle;

std::string address(int i) {
    return "10.0.0." + std::to_string(i + 1);
}

class PortScanTest : public ::testing::Test {
protected:
    PortScanTest() {
        ScanController::Operations operations;
        operations.scan = scan.operation();
        operations.probePorts = pass.probePorts();
        operations.readBanners = pass.readBanners();
        controller = std::make_unique<ScanController>(operations, clock, timers);
    }

    // A finished run that found `count` hosts (status per host: dead when listed in `dead`).
    void listHosts(int count, std::set<int> dead = {},
                   std::optional<std::string> title = std::nullopt) {
        controller->settings().setRangeInput("10.0.0.1-10.0.0.254");
        controller->start();
        for (int i = 0; i < count; ++i) {
            Host host;
            host.ip = address(i);
            host.status = dead.contains(i) ? Host::Status::dead : Host::Status::alive;
            host.serviceTitle = title;
            scan.push(HostEvent{host});
        }
        scan.push(ProgressEvent{254, 254});
        scan.finish();
        settle();
        ASSERT_EQ(controller->progress().state(), State::done(254, 254));
    }

    std::set<Uuid> allIds() const {
        std::set<Uuid> ids;
        for (const auto& host : controller->hosts().all()) {
            ids.insert(host.id);
        }
        return ids;
    }

    void answerProbe(int i, std::vector<int> open) {
        pass.answerProbe(address(i), std::move(open));
        settle();
    }
    void answerBanner(int i, std::optional<std::string> text) {
        pass.answerBanner(address(i), std::move(text));
        settle();
    }
    void endProbes() {
        pass.endProbes();
        settle();
    }
    void endBanners() {
        pass.endBanners();
        settle();
    }

    std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>();
    std::shared_ptr<testing::FakeTimers> timers = std::make_shared<testing::FakeTimers>(clock);
    testing::ScriptedScan scan;
    testing::ScriptedPortPass pass;
    std::unique_ptr<ScanController> controller;
};

TEST_F(PortScanTest, NothingHappensWithoutATargetOrDuringARun) {
    listHosts(3);
    controller->runPortScan({22}, false);
    EXPECT_TRUE(pass.probeCalls().empty()) << "no selection, no ids";
    controller->settings().setRangeInput("10.0.0.1");
    controller->start();
    controller->runPortScan({22}, false, allIds());
    EXPECT_TRUE(pass.probeCalls().empty());
}

TEST_F(PortScanTest, EachProbeResultIsWrittenAsItComesAndTheEndOfTheProbesEndsThePass) {
    listHosts(20);
    controller->hosts().setSelection(allIds());
    controller->runPortScan({22, 80}, false);
    EXPECT_EQ(controller->progress().state(), State::scanning(20, 20));
    EXPECT_EQ(controller->progress().phase(), ScanPhase::ports);
    ASSERT_EQ(pass.probeCalls().size(), 1u);
    EXPECT_EQ(pass.probeCalls()[0].ports, (std::vector<int>{22, 80}));
    std::vector<std::string> listOrder;
    for (int i = 0; i < 20; ++i) {
        listOrder.push_back(address(i));
    }
    EXPECT_EQ(pass.probedAddresses(), listOrder);

    // Host 5 goes while it is probed: its result is dropped, yet counted.
    controller->deleteHosts({controller->hosts().all()[5].id});
    for (int i = 19; i >= 1; --i) {
        answerProbe(i, {22});
        EXPECT_EQ(controller->progress().portScanStatus().progress().scanned, 20 - i);
    }
    EXPECT_EQ(controller->hosts().all()[18].openPorts, (std::vector<int>{22})) << address(19);
    EXPECT_DOUBLE_EQ(controller->progress().progressFraction(), 19.0 / 20.0);
    EXPECT_EQ(controller->progress().state(), State::scanning(20, 20));
    clock->advance(3s);
    answerProbe(0, {});
    EXPECT_TRUE(controller->progress().portScanStatus().inProgress())
        << "the pass ends with its stream";
    endProbes();
    EXPECT_EQ(controller->progress().state(), State::done(20, 20));
    EXPECT_EQ(controller->progress().lastDuration(), 3.0);
    EXPECT_TRUE(controller->hosts().all()[0].openPorts.empty());
    EXPECT_FALSE(controller->progress().portScanStatus().inProgress());
    EXPECT_TRUE(pass.bannerCalls().empty());
}

TEST_F(PortScanTest, TheBannerPassReadsOnlyHostsWithAWebOrSSHPort) {
    struct Case {
        std::vector<int> open;
        std::optional<std::vector<int>> bannerPorts; // nothing: not a candidate
        std::optional<std::string> text;
        std::optional<std::string> titleAfter;
    };
    const std::vector<Case> cases = {
        {{22, 443, 3389}, std::vector<int>{22, 443}, "nas login", "nas login"},
        {{8080}, std::vector<int>{8080}, std::nullopt, "old title"},
        {{}, std::nullopt, std::nullopt, "old title"},
        {{3389}, std::nullopt, std::nullopt, "old title"},
    };
    listHosts(static_cast<int>(cases.size()), {}, "old title");
    controller->runPortScan({22, 443, 3389, 8080}, true, allIds());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        answerProbe(static_cast<int>(i), cases[i].open);
    }
    EXPECT_EQ(controller->progress().phase(), ScanPhase::ports);
    endProbes();
    EXPECT_EQ(controller->progress().phase(), ScanPhase::banners);
    EXPECT_EQ(controller->progress().portScanStatus().progress(), (PortScanStatus::Progress{0, 2}));
    ASSERT_EQ(pass.bannerCalls().size(), 1u);
    const auto pending = pass.bannerCalls()[0].targets;
    ASSERT_EQ(pending.size(), 2u);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!cases[i].bannerPorts) {
            continue;
        }
        const auto call = std::find_if(pending.begin(), pending.end(), [&](const auto& c) {
            return c.ip == address(static_cast<int>(i));
        });
        ASSERT_NE(call, pending.end()) << i;
        EXPECT_EQ(call->ports, *cases[i].bannerPorts) << i;
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i].bannerPorts) {
            answerBanner(static_cast<int>(i), cases[i].text);
        }
    }
    EXPECT_TRUE(controller->progress().warnings().empty())
        << "the failures are told once, at the end";
    endBanners();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(controller->hosts().all()[i].serviceTitle, cases[i].titleAfter) << i;
        EXPECT_EQ(controller->hosts().all()[i].openPorts, cases[i].open) << i;
    }
    EXPECT_EQ(controller->progress().warnings(),
              (std::vector<ScanWarning>{ScanWarning::bannerFetchFailures(1)}));
    EXPECT_EQ(controller->progress().state(), State::done(4, 4));
}

TEST_F(PortScanTest, FailuresOfTwoPassesAddUpInOneWarning) {
    listHosts(5);
    for (int failures : {3, 2}) {
        controller->runPortScan({80}, true, allIds());
        for (int i = 0; i < 5; ++i) {
            answerProbe(i, {80});
        }
        endProbes();
        for (int i = 0; i < 5; ++i) {
            answerBanner(i, i < failures ? std::nullopt : std::optional<std::string>("t"));
        }
        endBanners();
        EXPECT_EQ(controller->progress().state().kind, State::Kind::done);
    }
    EXPECT_EQ(controller->progress().warnings(),
              (std::vector<ScanWarning>{ScanWarning::bannerFetchFailures(5)}));
}

TEST_F(PortScanTest, AStopKeepsWhatWasWrittenAndDropsTheRest) {
    listHosts(8);
    controller->runPortScan({80}, true, allIds());
    answerProbe(2, {80});
    controller->stop();
    EXPECT_EQ(controller->progress().state(), State::stopped(8, 8));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pass.allStagesEnded(); }, 5000))
        << "the probe stage is told to stop";
    answerProbe(3, {80});
    endProbes();
    EXPECT_EQ(controller->hosts().all()[2].openPorts, (std::vector<int>{80}));
    EXPECT_TRUE(controller->hosts().all()[3].openPorts.empty()) << "a late result is dropped";
    EXPECT_TRUE(pass.bannerCalls().empty());
    EXPECT_TRUE(controller->progress().warnings().empty());
    EXPECT_EQ(controller->progress().state(), State::stopped(8, 8));
}

TEST_F(PortScanTest, ADeepRunProbesTheAliveHostsAfterDiscovery) {
    controller->settings().setProfile(ScanProfile::deep);
    controller->settings().setRangeInput("10.0.0.1-10.0.0.4");
    controller->start();
    Host alive;
    alive.ip = address(0);
    Host dead;
    dead.ip = address(1);
    dead.status = Host::Status::dead;
    scan.push({HostEvent{alive}, HostEvent{dead}, ProgressEvent{3, 4}});
    scan.finish();
    settle();
    EXPECT_EQ(controller->progress().state(), State::scanning(3, 4))
        << "the counts of the last progress";
    EXPECT_TRUE(controller->progress().portScanStatus().inProgress());
    ASSERT_EQ(pass.probedAddresses(), std::vector<std::string>{address(0)});
    EXPECT_EQ(pass.probeCalls()[0].ports, PortScanner::commonPorts());
    EXPECT_DOUBLE_EQ(controller->progress().progressFraction(), 0.0)
        << "follows the pass, not the run";
    answerProbe(0, {443});
    endProbes();
    ASSERT_EQ(pass.bannerAddresses(), std::vector<std::string>{address(0)});
    answerBanner(0, "router");
    endBanners();
    EXPECT_EQ(controller->progress().state(), State::done(3, 4));
    EXPECT_EQ(controller->hosts().all()[0].serviceTitle, "router");
}

TEST_F(PortScanTest, ADeepRunWithNoAliveHostStillPassesThroughItsPhases) {
    controller->settings().setProfile(ScanProfile::deep);
    controller->settings().setRangeInput("10.0.0.1");
    controller->start();
    std::vector<ScanPhase> phases;
    QObject::connect(&controller->progress(), &RunProgress::phaseChanged, controller.get(),
                     [&] { phases.push_back(controller->progress().phase()); });
    scan.finish();
    settle();
    EXPECT_EQ(phases, (std::vector<ScanPhase>{ScanPhase::ports, ScanPhase::banners}));
    EXPECT_EQ(controller->progress().state(), State::done(0, 1));
}

// A view's slot may stop the run from any signal the pass emits, as the drain of scan events
// allows. Whatever the signal, the pass ends there: nothing is written, counted or started after
// the stop, and its stage's stream is told to stop.
struct StopFromSignal {
    const char* name;
    void (*connect)(ScanController&, std::function<void()>);
    ScanPhase phase;
    int progress; // the stop waits for at least this progress in that phase
};

// The class whose signal `Signal` is.
template <typename Signal> struct SenderOf;
template <typename T> struct SenderOf<void (T::*)()> { using type = T; };

// Connects a slot to a signal of the controller or of one of its parts.
template <auto signal> void on(ScanController& controller, std::function<void()> slot) {
    using Sender = typename SenderOf<decltype(signal)>::type;
    const Sender* sender = nullptr;
    if constexpr (std::is_same_v<Sender, PortScanStatus>) {
        sender = &controller.progress().portScanStatus();
    } else if constexpr (std::is_same_v<Sender, RunProgress>) {
        sender = &controller.progress();
    } else if constexpr (std::is_same_v<Sender, ScanHosts>) {
        sender = &controller.hosts();
    } else {
        sender = &controller;
    }
    QObject::connect(sender, signal, &controller, std::move(slot));
}

void PrintTo(const StopFromSignal& stop, std::ostream* out) {
    *out << stop.name;
}

class PortPassStopTest : public PortScanTest, public ::testing::WithParamInterface<StopFromSignal> {
protected:
    // Host 0 has nothing open; host 2's banner cannot be read; every other host has a title.
    // Results keep coming after a stop; a stage is ended only while the pass runs.
    void answerEverything() {
        const auto running = [this] {
            return controller->progress().portScanStatus().inProgress();
        };
        for (const auto& ip : pass.probedAddresses()) {
            pass.answerProbe(ip, ip == address(0) ? std::vector<int>{} : std::vector<int>{80});
            settle();
        }
        if (running()) {
            endProbes();
        }
        for (const auto& ip : pass.bannerAddresses()) {
            pass.answerBanner(ip, ip == address(2) ? std::nullopt
                                                   : std::optional<std::string>("t " + ip));
            settle();
        }
        if (running() && !pass.bannerCalls().empty()) {
            endBanners();
        }
    }
};

TEST_P(PortPassStopTest, AStopFromTheSignalEndsThePassThere) {
    const auto& tc = GetParam();
    listHosts(8, {}, "old title");
    std::optional<std::vector<Host>> hostsAtStop;
    std::vector<ScanWarning> warningsAtStop;
    std::size_t stagesAtStop = 0;
    tc.connect(*controller, [&] {
        auto& c = *controller;
        if (hostsAtStop || !c.progress().portScanStatus().inProgress() ||
            c.progress().phase() != tc.phase ||
            c.progress().portScanStatus().progress().scanned < tc.progress) {
            return;
        }
        hostsAtStop = c.hosts().all();
        warningsAtStop = c.progress().warnings();
        c.stop();
        stagesAtStop = pass.probeCalls().size() + pass.bannerCalls().size();
    });
    controller->runPortScan({80}, true, allIds());
    answerEverything();

    ASSERT_TRUE(hostsAtStop) << "the signal never came";
    EXPECT_EQ(controller->progress().state(), State::stopped(8, 8));
    EXPECT_FALSE(controller->progress().portScanStatus().inProgress());
    EXPECT_EQ(controller->hosts().all(), *hostsAtStop) << "nothing is written after the stop";
    EXPECT_EQ(controller->progress().warnings(), warningsAtStop);
    EXPECT_EQ(pass.probeCalls().size() + pass.bannerCalls().size(), stagesAtStop)
        << "no stage starts after the stop";
    EXPECT_TRUE(QTest::qWaitFor([&] { return pass.allStagesEnded(); }, 5000))
        << "the running stage is told to stop";
}

INSTANTIATE_TEST_SUITE_P(
    Signals, PortPassStopTest,
    ::testing::Values(
        StopFromSignal{"ProbeProgress", on<&PortScanStatus::progressChanged>, ScanPhase::ports, 1},
        StopFromSignal{"ProbedHost", on<&ScanHosts::hostsChanged>, ScanPhase::ports, 0},
        StopFromSignal{"BannerPhase", on<&RunProgress::phaseChanged>, ScanPhase::banners, 0},
        StopFromSignal{"BannerProgressAfterATitle", on<&PortScanStatus::progressChanged>,
                       ScanPhase::banners, 1},
        StopFromSignal{"BannerProgressAfterAFailure", on<&PortScanStatus::progressChanged>,
                       ScanPhase::banners, 2},
        StopFromSignal{"TitledHost", on<&ScanHosts::hostsChanged>, ScanPhase::banners, 0},
        StopFromSignal{"BannerWarning", on<&RunProgress::warningsChanged>, ScanPhase::banners, 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quarry
