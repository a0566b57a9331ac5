// Stars and labels changed in the main window over a preferences file of 30,000 labels, as the
// window writes them. On the offscreen platform, no network.
//
//   window_preferences_bench             the window's own way: written on the store's worker
//   --sync                               written on the window's thread, as the command line
//                                        writes (and as the window did before)
//   --labels N                           N labels instead of 30,000
//   --rounds N                           N stars and N labels (default 10 each)
//
// Each change is made from the event loop, as a click makes it; then the loop runs until the
// file holds it and what follows (the watch of the file, a reload) is over. The main thread's
// whole turns meanwhile are timed, as the wait of an event posted to it every 5 ms: the longest
// is the longest the window could not paint. The longest single event is named too.
// Written in the background, a star is then clicked while another program holds the lock: the
// window must stay free and say so, and the star land once the lock is released.
// Aim: no main-thread turn over 16 ms.
#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/model/stored/favourite_ranges.h"
#include "app/model/window/status_line.h"
#include "app/views/appearance.h"
#include "app/views/offscreen/offscreen_rendering.h"
#include "app/views/window/main_window.h"
#include "core/model/ipv4.h"
#include "core/model/json_preferences_store.h"
#include "core/model/mac_address.h"
#include "core/model/persisted_store.h"
#include "core/report/scan_snapshot.h"
#include "support/bench_bonjour.h"
#include "support/timed_application.h"
#include "support/turn_probe.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <functional>
#include <future>
#include <string>

namespace {

using bench::Clock;
using bench::milliseconds;
using namespace std::chrono_literals;

// Also names the longest event: what it was and whom it reached.
class TimedApplication : public bench::TimedApplication<QApplication> {
public:
    using bench::TimedApplication<QApplication>::TimedApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        const auto before = longest;
        const auto type = event->type();
        // Read first: a receiver may be gone once it handled the event (a single-shot timer).
        const char* name = receiver ? receiver->metaObject()->className() : "?";
        const bool result = bench::TimedApplication<QApplication>::notify(receiver, event);
        if (longest > before) {
            longestWhat = std::string(name) + ", event " + std::to_string(static_cast<int>(type));
        }
        return result;
    }

    std::string longestWhat;
};

constexpr std::uint32_t kFirst = 0x0A000000u; // 10.0.0.0
constexpr double kTurnAimMs = 16;
constexpr int kListedHosts = 2'000;

std::string macOf(int i) {
    char text[18];
    std::snprintf(text, sizeof text, "02:00:%02x:%02x:%02x:01", (i >> 16) & 0xff, (i >> 8) & 0xff,
                  i & 0xff);
    return text;
}

// About 250 bytes a label, as the 7.4 MB file of 30,000 labels the window was seen with.
void writePreferences(const std::filesystem::path& file, int labels) {
    nlohmann::json table = nlohmann::json::object();
    for (int i = 0; i < labels; ++i) {
        table[macOf(i)] = "Device " + std::to_string(i) + " in rack " + std::to_string(i % 40) +
                          ", " + std::string(200, 'x');
    }
    nlohmann::json all = {{std::string(quarry::PersistedStore::labelsKey), table},
                          {"quarrymap.sidebar", true}};
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << all.dump(2) << "\n";
}

quarry::ScanSnapshot listedHosts() {
    quarry::ScanSnapshot snapshot;
    snapshot.createdAt = std::chrono::sys_seconds(std::chrono::seconds(1'790'000'000));
    snapshot.rangeInput = "10.0.0.0/20";
    for (int i = 0; i < kListedHosts; ++i) {
        quarry::Host host;
        host.ip = quarry::IPv4::string(kFirst + static_cast<std::uint32_t>(i));
        host.mac = macOf(i);
        host.hostname = "host-" + std::to_string(i) + ".lab";
        host.status = quarry::Host::Status::alive;
        snapshot.hosts.push_back(std::move(host));
    }
    return snapshot;
}

void runFor(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

bool runUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = 60s) {
    const auto end = Clock::now() + limit;
    while (!condition()) {
        if (Clock::now() > end) {
            return false;
        }
        runFor(2ms);
    }
    return true;
}

// Whether the preferences file holds what `holds` looks for, read on a thread of its own: the
// blocks of a file of 30,000 labels parsed and freed on the window's thread would wait in its
// heap to be gathered at its next paint, which the window itself never has to do, and the bench's
// own wait for the read would count as a turn of the window. False until a read comes back true;
// the next call after a false one reads again.
class FileCheck {
public:
    using Holds = std::function<bool(const quarry::PreferencesStore&)>;
    FileCheck(std::filesystem::path file, Holds holds)
        : m_file(std::move(file)), m_holds(std::move(holds)) {}

    bool operator()() {
        if (!m_read.valid()) {
            m_read = std::async(std::launch::async, [file = m_file, holds = m_holds] {
                return holds(quarry::JsonPreferencesStore(file));
            });
        }
        return m_read.wait_for(0s) == std::future_status::ready && m_read.get();
    }

private:
    std::filesystem::path m_file;
    Holds m_holds;
    std::future<bool> m_read;
};

struct Measure {
    double longest = 0;
    std::string what;  // the longest single event
    double change = 0; // the change's own turn, what the model and the list do
    double untilWritten = 0;
    bool written = false;
};

// The probe's longest turn; a bench whose probe saw none has no figure to print.
double longestTurn(bench::TurnProbe& probe) {
    const auto longest = probe.longest();
    if (!longest) {
        std::fprintf(stderr, "window_preferences_bench: the probe saw no turn\n");
        std::exit(2);
    }
    return *longest;
}

// Makes `change` from the event loop, then runs the loop until `written` holds and the file's
// watch had its time; the longest turn meanwhile.
Measure measure(TimedApplication& app, bench::TurnProbe& probe, const std::function<void()>& change,
                const std::function<bool()>& written) {
    Measure result;
    app.reset();
    probe.restart();
    app.longestWhat.clear();
    const auto begin = Clock::now();
    bool made = false;
    QTimer::singleShot(0, &app, [&] {
        const auto start = Clock::now();
        change();
        result.change = milliseconds(Clock::now() - start);
        made = true;
    });
    result.written = runUntil([&] { return made && written(); });
    result.untilWritten = milliseconds(Clock::now() - begin);
    // The watch of the file waits for quiet, then reads it again.
    runFor(300ms);
    result.longest = longestTurn(probe);
    result.what = app.longestWhat;
    return result;
}

int roundsFlag(int argc, char** argv, std::string_view flag, int fallback) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == flag) {
            return std::stoi(argv[i + 1]);
        }
    }
    return fallback;
}

} // namespace

int main(int argc, char** argv) {
    const bool sync = bench::hasFlag(argc, argv, "--sync");
    const int labels = roundsFlag(argc, argv, "--labels", 30'000);
    const int rounds = roundsFlag(argc, argv, "--rounds", 10);
    quarry::useOffscreenRendering();
    TimedApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    quarry::applyAppearance(app);

    QTemporaryDir folder;
    const std::filesystem::path file =
        std::filesystem::path(folder.path().toStdString()) / "quarrymap" / "preferences.json";
    writePreferences(file, labels);
    const auto fileBytes = std::filesystem::file_size(file);
    auto store = std::make_shared<quarry::JsonPreferencesStore>(file);
    if (!sync) {
        store->writeInBackground();
    }
    quarry::AppModel model(store, false, quarry::AppModel::headlessParts());
    quarry::MainWindow window(model);
    window.resize(quarry::MainWindow::defaultSize);
    window.show();
    model.scan().applySnapshot(listedHosts());
    bench::TurnProbe probe;
    runFor(500ms);

    const auto inFile = [&](FileCheck::Holds holds) { return FileCheck(file, std::move(holds)); };
    double starLongest = 0;
    double labelLongest = 0;
    std::string starWhat;
    std::string labelWhat;
    double labelChange = 0;
    double starWritten = 0;
    double labelWritten = 0;
    bool allWritten = true;
    const auto& hosts = model.scan().hosts().all();
    for (int round = 0; round < rounds; ++round) {
        const std::string range = "10." + std::to_string(round + 1) + ".0.0/16";
        model.scan().settings().setRangeInput(range);
        auto starred = inFile([range](const quarry::PreferencesStore& stored) {
            return quarry::FavouriteRanges::contains(quarry::PersistedStore::loadRanges(stored),
                                                     range);
        });
        const auto star = measure(
            app, probe, [&] { model.scan().favourites().toggle(range); },
            [&] { return store->flush(0ms) && starred(); });
        const quarry::Host& host = hosts[static_cast<std::size_t>(round) % hosts.size()];
        const std::string text = "Renamed " + std::to_string(round);
        auto labelled =
            inFile([text, mac = host.mac, ip = host.ip](const quarry::PreferencesStore& stored) {
                return quarry::MACAddress::label(quarry::PersistedStore::loadLabels(stored), mac,
                                                 ip) == text;
            });
        const auto label = measure(
            app, probe, [&] { model.setLabel(text, host); },
            [&] { return store->flush(0ms) && labelled(); });
        if (star.longest > starLongest) {
            starLongest = star.longest;
            starWhat = star.what;
        }
        if (label.longest > labelLongest) {
            labelLongest = label.longest;
            labelWhat = label.what;
        }
        labelChange = std::max(labelChange, label.change);
        starWritten = std::max(starWritten, star.untilWritten);
        labelWritten = std::max(labelWritten, label.untilWritten);
        allWritten = allWritten && star.written && label.written;
    }

    std::optional<double> heldLongest;
    bool heldSaid = false;
    bool heldWritten = false;
    if (!sync) {
        // Another program holds the lock: the star shows at once, the line says it waits.
        const int other =
            ::open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        const bool held = other >= 0 && ::flock(other, LOCK_EX) == 0;
        const std::string range = "10.250.0.0/16";
        model.scan().settings().setRangeInput(range);
        probe.restart();
        QTimer::singleShot(0, &app, [&] { model.scan().favourites().toggle(range); });
        heldSaid = held && runUntil([&] { return model.status().preferencesWaiting(); });
        heldLongest = longestTurn(probe);
        const bool shown = model.scan().favourites().contains(range);
        ::close(other);
        auto starred = inFile([range](const quarry::PreferencesStore& stored) {
            return quarry::FavouriteRanges::contains(quarry::PersistedStore::loadRanges(stored),
                                                     range);
        });
        heldWritten = shown && runUntil([&] { return store->flush(0ms) && starred(); });
    }

    std::printf("case:                         %d labels, a %.1f MB file; %d hosts listed\n",
                labels, static_cast<double>(fileBytes) / 1e6, kListedHosts);
    std::printf("written:                      %s\n",
                sync ? "on the window's thread (--sync)" : "on the store's worker");
    std::printf("a star, %2d times:             longest main-thread turn %.1f ms (aim: under "
                "%.0f ms); in the file after %.0f ms at most\n",
                rounds, starLongest, kTurnAimMs, starWritten);
    std::printf("  the longest event:          %s\n", starWhat.c_str());
    std::printf("a label, %2d times:            longest main-thread turn %.1f ms (aim: under "
                "%.0f ms); in the file after %.0f ms at most\n",
                rounds, labelLongest, kTurnAimMs, labelWritten);
    std::printf("  the longest event:          %s\n", labelWhat.c_str());
    std::printf("  the change's own turn:      %.1f ms at most\n", labelChange);
    if (heldLongest) {
        std::printf("a star while the lock is held: longest turn %.1f ms until the line said so"
                    " (%s); written once released: %s\n",
                    *heldLongest, heldSaid ? "said" : "NOT SAID", heldWritten ? "yes" : "NO");
    }
    std::printf("peak resident memory:         %.1f MiB\n", bench::peakResidentMiB());
    if (!allWritten || (!sync && (!heldSaid || !heldWritten))) {
        std::printf("FAILED: a change did not reach the file\n");
        return 2;
    }
    const bool met = starLongest < kTurnAimMs && labelLongest < kTurnAimMs &&
                     (!heldLongest || *heldLongest < kTurnAimMs);
    std::printf("%s\n", met ? "aims met" : "AIMS NOT MET");
    return met ? 0 : 1;
}
