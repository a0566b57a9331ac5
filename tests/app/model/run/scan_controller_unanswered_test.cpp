#include "app/model/app_model.h"
#include "app/model/files/export_format.h"
#include "core/model/ipv4.h"
#include "support/app_model_fixture.h"
#include "support/language_guard.h"
#include "support/locale_fixture.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quarry {
namespace {

using testing::AppModelTest;
namespace fs = std::filesystem;

// What the window makes of a scan whose unanswered addresses arrive as a burst of bare `dead`
// records, or as the addresses of an UnansweredEvent as the engine sends them: the shown rows
// under each filter, the counts, every export and the saved file. The expected texts in
// tests/data/unanswered_addresses were written by the build that listed each of those addresses
// as a full host, and must stay as they are, byte for byte, for both forms.

fs::path goldenFolder() {
    return fs::path(QUARRYMAP_TEST_DATA_DIR) / "unanswered_addresses";
}

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Host bareDead(const std::string& ip) {
    Host host;
    host.ip = ip;
    host.status = Host::Status::dead;
    return host;
}

std::string optionalText(const std::optional<std::string>& text) {
    return text ? *text : "-";
}

enum class SilentAs { records, addresses };

// The events that say `ips` did not answer, in the form under test.
std::vector<ScanEvent> silentEvents(SilentAs form, const std::vector<std::string>& ips) {
    std::vector<ScanEvent> events;
    if (form == SilentAs::records) {
        for (const std::string& ip : ips) {
            events.push_back(HostEvent{bareDead(ip)});
        }
        return events;
    }
    UnansweredEvent unanswered;
    for (const std::string& ip : ips) {
        unanswered.addresses.push_back(*IPv4::uint32(ip));
    }
    events.push_back(std::move(unanswered));
    return events;
}

class ScanControllerUnansweredTest : public AppModelTest,
                                     public ::testing::WithParamInterface<SilentAs> {
protected:
    void SetUp() override { controller().labels().set("spare", bareDead("10.0.0.7")); }

    Host printer() const {
        Host host = aliveHost("10.0.0.5");
        host.rttMs = 1.5;
        host.ttl = 64;
        host.discoveredBy = Host::Discovery::icmp;
        return host;
    }
    Host nas() const {
        Host host = aliveHost("10.0.0.2");
        host.mac = "aa:bb:cc:00:11:22";
        host.vendor = "Acme";
        host.vendorStatus = VendorStatus::matched;
        host.discoveredBy = Host::Discovery::arp;
        return host;
    }

    // Three answering hosts, then 9 others of 10.0.0.1-20 unanswered: not in order, and one of
    // them twice (an imported list may name an address twice). The rest never reports, so
    // what a report counts as probed during the run differs from the run's total.
    void sweep() {
        startRun("10.0.0.1-10.0.0.20");
        feed({PhaseEvent{ScanPhase::discovery}, ProgressEvent{0, 20}, HostEvent{printer()},
              HostEvent{nas()}, HostEvent{aliveHost("10.0.0.9")}, ProgressEvent{9, 20}});
        auto silent =
            silentEvents(GetParam(), {"10.0.0.12", "10.0.0.11", "10.0.0.1", "10.0.0.3", "10.0.0.4",
                                      "10.0.0.3", "10.0.0.6", "10.0.0.7", "10.0.0.8", "10.0.0.10"});
        silent.push_back(ProgressEvent{12, 20});
        feed(silent);
    }
    void enrichAndEnd() {
        Host named = printer();
        named.hostname = "printer.lan";
        named.openPorts = {80, 631};
        named.serviceTitle = "Printer";
        Host nasNamed = nas();
        nasNamed.netbiosName = "NAS";
        feed({PhaseEvent{ScanPhase::enrichment}, HostEvent{named}, HostEvent{nasNamed},
              DoneEvent{}});
        endRun();
    }

    // Everything the user can see or take away of the scan now, under one heading each: first
    // as the list hides unanswered addresses, then as it shows them, then hides them again.
    std::string everything(const std::string& moment) {
        std::string out = "### " + moment + "\n";
        for (const bool showDead : {false, true}) {
            controller().list().setShowDeadHosts(showDead);
            out += shown(showDead ? "shown with unanswered" : "shown");
            out += exports(showDead ? "with unanswered" : "without unanswered");
            out += savedFile();
        }
        controller().list().setShowDeadHosts(false);
        out += shown("shown once more");
        return out;
    }

    std::string shown(const std::string& heading) {
        std::ostringstream out;
        out << "== " << heading << "\n";
        for (const Host& host : controller().list().filteredHosts()) {
            out << host.ip << " " << rawValue(host.status) << " " << optionalText(host.hostname)
                << " " << optionalText(host.mac) << " " << host.openPorts.size() << " "
                << optionalText(controller().labels().label(host))
                << (host.id.isNil() ? " nil" : "") << "\n";
        }
        out << "alive " << controller().hosts().aliveCount() << ", shown "
            << controller().list().filteredCount() << ", listed " << listedCount()
            << ", empty state " << controller().list().showsDiscoveryEmptyState() << ", state "
            << static_cast<int>(controller().progress().state().kind) << " "
            << controller().progress().state().scanned << "/"
            << controller().progress().state().total << "\n";
        out << "status: " << model().status().statusMessage() << "\n";
        return out.str();
    }

    std::string exports(const std::string& heading) {
        std::string out;
        for (const ExportFormat format : CaseList<ExportFormat>::values) {
            for (const bool visibleOnly : {true, false}) {
                const auto text = model().documents().exporter().exportText(format, visibleOnly);
                out += "== " + std::string(rawValue(format)) + " " +
                       (visibleOnly ? "shown" : "all") + ", " + heading + "\n";
                out += text ? *text : "error: " + text.error();
                out += "\n";
            }
        }
        const LanguageGuard french(AppLanguage::fr);
        const auto report = model().documents().exporter().exportText(ExportFormat::text, false);
        out += "== text all, in French, " + heading + "\n" + *report + "\n";
        return out;
    }

    std::string savedFile() {
        const auto file = folder / "scan.quarrydoc";
        fs::remove(file);
        desktop.dialogs->answers.push_back(file);
        model().documents().saver().saveSnapshotPanel();
        waitForOpen();
        return "== saved scan\n" + (fs::exists(file) ? contents(file) : "(nothing saved)") + "\n";
    }

    std::size_t listedCount() { return controller().hosts().listedCount(); }

    void expectAsBefore(const std::string& name, const std::string& actual) {
        const auto golden = goldenFolder() / (name + ".txt");
        const auto written = fs::path(folder.string() + "-" + name + ".txt");
        if (!fs::exists(golden) || contents(golden) != actual) {
            std::ofstream(written, std::ios::binary) << actual;
            ADD_FAILURE() << name << " differs from " << golden << "; this run's text is in "
                          << written;
        }
    }

    TimeZoneGuard utc{"UTC"};
    QTemporaryDir dir;
    fs::path folder{dir.path().toStdString()};
};

TEST_P(ScanControllerUnansweredTest, ScanShowsAndSavesAsBefore) {
    sweep();
    enrichAndEnd();
    expectAsBefore("scan", everything("done"));
}

TEST_P(ScanControllerUnansweredTest, RunningScanShowsAndSavesAsBefore) {
    sweep();
    expectAsBefore("running", everything("after the sweep, scanning"));
}

// An address first said unanswered then found (a late echo reply) keeps its place in the list.
TEST_P(ScanControllerUnansweredTest, LateAnswerKeepsItsPlace) {
    sweep();
    Host late = aliveHost("10.0.0.11");
    late.rttMs = 900.0;
    feed({HostEvent{late}, HostEvent{aliveHost("10.0.0.200")}});
    enrichAndEnd();
    expectAsBefore("late_answer", everything("done"));
}

TEST_P(ScanControllerUnansweredTest, StoppedScanCountsWhatArrived) {
    sweep();
    controller().stop();
    settle();
    expectAsBefore("stopped", everything("stopped"));
}

TEST_P(ScanControllerUnansweredTest, NothingAnsweredStillSaves) {
    startRun("10.0.0.1-10.0.0.3");
    auto events = silentEvents(GetParam(), {"10.0.0.1", "10.0.0.2", "10.0.0.3"});
    events.insert(events.end(), {ProgressEvent{3, 3}, DoneEvent{}});
    feed(events);
    endRun();
    expectAsBefore("nothing_answered", everything("done"));
}

INSTANTIATE_TEST_SUITE_P(Forms, ScanControllerUnansweredTest,
                         ::testing::Values(SilentAs::records, SilentAs::addresses),
                         [](const auto& info) {
                             return info.param == SilentAs::records ? "Records" : "Addresses";
                         });

} // namespace
} // namespace quarry
