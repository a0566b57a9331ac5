#include "app/model/comparison/scan_comparison.h"
#include "app/model/run/scan_controller.h"
#include "core/model/ipv4.h"

#include "fake_timers.h"
#include "scripted_host_operations.h"
#include "support/posted_events.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace quarry {
namespace {

// Enough hosts and records together that the comparison is worked out on a worker.
constexpr std::uint32_t kHosts = ScanComparison::computedAtOnce / 2 + 100;

Host hostAt(std::uint32_t i) {
    Host host;
    host.ip = IPv4::string(0x0A010000u + i);
    if (i % 3 == 0) {
        host.mac =
            "02:00:00:00:" + std::to_string(10 + i / 90 % 90) + ":" + std::to_string(10 + i % 90);
    }
    if (i % 7 == 0) {
        host.hostname = "host-" + std::to_string(i) + ".lan";
    }
    if (i % 11 == 0) {
        host.openPorts = {22, 80};
        host.serviceTitle = "web";
    }
    return host;
}

// The baseline shares all hosts but the first 50 and the last 50, names some differently and
// holds a few that did not answer then.
ScanSnapshot baselineOf(std::uint32_t first, std::uint32_t count) {
    ScanSnapshot snapshot;
    snapshot.createdAt = std::chrono::sys_seconds(std::chrono::seconds(1'700'000'000));
    for (std::uint32_t i = first; i < first + count; ++i) {
        Host record = hostAt(i);
        if (i % 13 == 0) {
            record.hostname = "before.lan";
        }
        if (i % 17 == 0) {
            record.status = Host::Status::dead;
        }
        snapshot.hosts.push_back(std::move(record));
    }
    return snapshot;
}

ScanSnapshot scanOf(std::uint32_t count) {
    ScanSnapshot snapshot;
    for (std::uint32_t i = 0; i < count; ++i) {
        snapshot.hosts.push_back(hostAt(i));
    }
    return snapshot;
}

class ScanComparisonTest : public ::testing::Test {
public:
    ScanComparisonTest() {
        controller = std::make_unique<ScanController>(ScanController::Operations{},
                                                      host.operations(), clock, timers);
    }

    ScanComparison& comparison() { return controller->comparison(); }
    const std::vector<Host>& hosts() const { return controller->hosts().all(); }

    // Until the comparison being worked out has landed.
    void waitForComparison() {
        QDeadlineTimer deadline(std::chrono::seconds(60));
        while (comparison().computing() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        ASSERT_FALSE(comparison().computing()) << "no comparison landed";
    }

    // The diff shown is the one of the hosts shown, worked out whole.
    void expectWholeComparison() {
        ASSERT_TRUE(comparison().baseline());
        ASSERT_TRUE(comparison().diff());
        const auto whole = SnapshotDiff::compute(hosts(), *comparison().baseline());
        const auto& shown = *comparison().diff();
        EXPECT_EQ(shown.changesByAnchor(), whole.changesByAnchor());
        EXPECT_EQ(shown.baselineCreatedAt(), whole.baselineCreatedAt());
        EXPECT_EQ(shown.newCount(), whole.newCount());
        EXPECT_EQ(shown.modifiedCount(), whole.modifiedCount());
        EXPECT_EQ(shown.missingCount(), whole.missingCount());
    }

    const Host& at(std::uint32_t i) const { return hosts().at(i); }

    // The engine's answer to a refresh of the host at `i`.
    void refresh(std::uint32_t i, const std::function<void(Host&)>& found) {
        const std::string ip = at(i).ip;
        controller->refreshHost(at(i).id);
        Host record;
        record.ip = ip;
        found(record);
        host.refreshes.at(ip).done(record);
        testing::settle();
    }

    std::shared_ptr<testing::FakeClock> clock = std::make_shared<testing::FakeClock>();
    std::shared_ptr<testing::FakeTimers> timers = std::make_shared<testing::FakeTimers>(clock);
    testing::ScriptedHostOperations host;
    std::unique_ptr<ScanController> controller;
};

// Before, the whole comparison held the window's thread from the baseline's landing on.
TEST_F(ScanComparisonTest, ALargeComparisonIsWorkedOutOnAWorker) {
    controller->applySnapshot(scanOf(kHosts));
    QSignalSpy diffs(&comparison(), &ScanComparison::diffChanged);

    comparison().setBaseline(baselineOf(50, kHosts));
    EXPECT_TRUE(comparison().computing());
    EXPECT_FALSE(comparison().diff()) << "nothing is shown before it lands";
    waitForComparison();
    expectWholeComparison();
    EXPECT_EQ(diffs.count(), 1);

    // A scan opened meanwhile: the comparison lands of the hosts now shown.
    comparison().setBaseline(baselineOf(0, kHosts));
    controller->applySnapshot(scanOf(kHosts - 200));
    waitForComparison();
    expectWholeComparison();
}

// A few hosts with a text of megabytes (a name, a page title) are compared on a worker: before,
// the comparison normalised and copied those texts on the window's thread as the baseline
// landed. The comparison shown is the same.
TEST_F(ScanComparisonTest, FewHostsWithLongTextsAreComparedOnAWorker) {
    const std::string longText(ScanComparison::textBytesComputedAtOnce + 1, 'h');
    struct Case {
        const char* name;
        std::optional<std::string> listedName;
        std::optional<std::string> baselineName;
        bool onAWorker;
    };
    const Case cases[] = {
        {"a long name in the baseline", "now.lan", longText, true},
        {"a long name listed", longText, "before.lan", true},
        {"short texts", "now.lan", "before.lan", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanSnapshot scan = scanOf(3);
        scan.hosts[1].hostname = c.listedName;
        controller->applySnapshot(scan);
        ScanSnapshot baseline = baselineOf(1, 3);
        baseline.hosts[0].hostname = c.baselineName;
        baseline.hosts[2].serviceTitle = c.baselineName; // a record missing now
        comparison().setBaseline(std::move(baseline));

        EXPECT_EQ(comparison().computing(), c.onAWorker);
        waitForComparison();
        expectWholeComparison();
        EXPECT_EQ(comparison().diff()->modifiedCount(), 1);
        EXPECT_EQ(comparison().diff()->missingCount(), 1);
    }
}

// Only the latest request lands: an older baseline's, or one a run or Clear Comparison ended,
// never shows.
TEST_F(ScanComparisonTest, OnlyTheLatestComparisonLands) {
    controller->applySnapshot(scanOf(kHosts));
    comparison().setBaseline(baselineOf(50, kHosts));
    comparison().setBaseline(baselineOf(100, kHosts - 300));
    waitForComparison();
    expectWholeComparison();
    EXPECT_EQ(comparison().baseline()->hosts.size(), kHosts - 300);

    comparison().setBaseline(baselineOf(50, kHosts));
    comparison().dropDiff();
    EXPECT_FALSE(comparison().computing());
    comparison().setBaseline(baselineOf(0, kHosts / 2));
    comparison().clear();
    EXPECT_FALSE(comparison().computing());
    // What the ended requests leave behind is dropped when it comes: only the last lands.
    QSignalSpy diffs(&comparison(), &ScanComparison::diffChanged);
    comparison().setBaseline(baselineOf(150, kHosts));
    waitForComparison();
    expectWholeComparison();
    EXPECT_EQ(diffs.count(), 1);
    EXPECT_EQ(comparison().baseline()->hosts.size(), kHosts);
}

struct FollowedChange {
    const char* name;
    std::function<void(ScanComparisonTest&)> change;
};

// A refresh or a removal updates the comparison in place, to what comparing every host again
// gives, without a comparison worked out whole.
TEST_F(ScanComparisonTest, AChangeOfAFewHostsIsFollowedInPlace) {
    using T = ScanComparisonTest;
    // Host i keeps its position until a removal before it; each case picks its own hosts.
    const std::vector<FollowedChange> cases = {
        {"a refresh changes the name of a host in both",
         [](T& t) { t.refresh(200, [](Host& r) { r.hostname = "renamed.lan"; }); }},
        {"a refresh changes nothing compared",
         [](T& t) {
             t.refresh(301, [&t](Host& r) {
                 r.hostname = t.at(301).hostname;
                 r.ttl = 3;
             });
         }},
        {"a refresh clears the ports and title of a host in both",
         [](T& t) { t.refresh(220, [&t](Host& r) { r.hostname = t.at(220).hostname; }); }},
        {"a refresh makes the baseline's name right again",
         [](T& t) { t.refresh(260, [](Host& r) { r.hostname = "before.lan"; }); }},
        {"a new host stops answering",
         [](T& t) { t.refresh(10, [](Host& r) { r.status = Host::Status::dead; }); }},
        {"a host in both stops answering",
         [](T& t) { t.refresh(400, [](Host& r) { r.status = Host::Status::dead; }); }},
        {"a dead host answers again",
         [](T& t) { t.refresh(400, [](Host& r) { r.hostname = "back.lan"; }); }},
        {"a host found by its address gets a MAC",
         [](T& t) { t.refresh(401, [](Host& r) { r.mac = "02:aa:00:00:00:01"; }); }},
        {"a host in both stops answering, then is removed",
         [](T& t) {
             t.refresh(450, [](Host& r) { r.status = Host::Status::dead; });
             t.controller->deleteHosts({t.at(450).id});
         }},
        {"a removed host is in the baseline",
         [](T& t) { t.controller->deleteHosts({t.at(500).id}); }},
        {"a removed host is not in the baseline",
         [](T& t) { t.controller->deleteHosts({t.at(3).id}); }},
        {"several hosts removed at once",
         [](T& t) {
             t.controller->deleteHosts(
                 {t.at(0).id, t.at(600).id, t.at(601).id, t.at(kHosts - 201).id});
         }},
    };
    controller->applySnapshot(scanOf(kHosts));
    comparison().setBaseline(baselineOf(50, kHosts));
    waitForComparison();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy diffs(&comparison(), &ScanComparison::diffChanged);
        c.change(*this);
        EXPECT_FALSE(comparison().computing()) << "compared whole";
        expectWholeComparison();
        EXPECT_GE(diffs.count(), 1);
    }

    // A removal of nothing listed changes nothing.
    QSignalSpy diffs(&comparison(), &ScanComparison::diffChanged);
    controller->deleteHosts({Uuid::random()});
    EXPECT_FALSE(comparison().computing());
    EXPECT_EQ(diffs.count(), 0);
    expectWholeComparison();
}

// Where following would guess, the comparison is worked out whole: two answering hosts share a
// MAC (which counts depends on their order), or the list was replaced.
TEST_F(ScanComparisonTest, WhatCannotBeFollowedIsComparedWhole) {
    ScanSnapshot scan = scanOf(kHosts);
    scan.hosts[700].mac = scan.hosts[702].mac = "02:bb:00:00:00:01";
    controller->applySnapshot(scan);
    comparison().setBaseline(baselineOf(50, kHosts));
    waitForComparison();

    refresh(700, [](Host& r) { r.hostname = "one of two.lan"; });
    EXPECT_TRUE(comparison().computing());
    waitForComparison();
    expectWholeComparison();

    controller->deleteHosts({at(702).id});
    EXPECT_TRUE(comparison().computing());
    waitForComparison();
    expectWholeComparison();

    // Now the MAC's only host: followed again.
    refresh(700, [](Host& r) { r.hostname = "alone.lan"; });
    EXPECT_FALSE(comparison().computing());
    expectWholeComparison();
}

} // namespace
} // namespace quarry
