// The program's own window (the executable's start-up, the real engine, a real X server), driven
// from inside by a hook that runs once the application object exists. It is the window half of
// bench/window_vs_cli_bench.sh, which starts it under xvfb-run in the lab's scanner namespace.
//
//   window_lab_bench scan RANGE [--runs N] [--expect ROWS] [--save FILE]
//       chooses the quick profile, types RANGE into the range field and presses Return, then
//       presses Scan for runs 2 to N. Each run: wall time from the key press until the scan is
//       done and its rows are listed, CPU time (the process's, less the probe thread below; the
//       main thread's apart), resident memory a second later. The first run's scan is saved to
//       FILE through the save dialog.
//   window_lab_bench open FILE [--expect ROWS] [--search TEXT]
//       starts the window with FILE as its argument, as a person opening a saved scan: time to
//       the window's first paint and until its rows are listed; then the first sort by name (a
//       click on the header until the list has redrawn) and one keystroke at a time of TEXT
//       into the search field, then erased. The main thread's answer is told for the whole open,
//       for the window's start-up, from its first paint on, and for the hand-over: from the
//       hosts' arrival in the scan's model until the list shows them.
//
// Throughout, a thread posts an event to the main thread every 10 ms and records how long it
// waits before it is handled: the main thread's answer time, as a click or a key would see it.
// Each figure is one line "KEY VALUE..." on standard output. With QUARRYMAP_BENCH_EVENTS=1, each
// scan run also prints its 30 most frequent events by receiver's class and event type; with
// QUARRYMAP_BENCH_SHOT=PREFIX, the first scan's window is saved as pictures (shootDuringTheScan).
#include "app/model/hosts/scan_hosts.h"
#include "app/model/run/scan_controller.h"
#include "app/views/chrome/profile_picker.h"
#include "app/views/chrome/profile_segment.h"
#include "app/views/chrome/search_field.h"
#include "app/views/chrome/top_bar.h"
#include "app/views/controls/commit_field.h"
#include "app/views/controls/text_button.h"
#include "app/views/device_table/device_list.h"
#include "app/views/device_table/device_list_view.h"
#include "app/views/device_table/device_table_header.h"
#include "app/views/device_table/device_table_model.h"
#include "app/views/window/main_window.h"
#include "app/views/window/window_application.h"
#include "core/model/json_preferences_store.h"
#include "core/model/localization.h"
#include "support/timed_application.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::Clock;
using bench::milliseconds;
using namespace std::chrono_literals;

const Clock::time_point kProcessStart = Clock::now();

struct Options {
    std::string mode;
    std::string target; // the range, or the saved scan
    int runs = 1;
    int expect = -1;
    std::string save;
    std::string search = "host-12";
};
Options options;

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// "VmRSS" or "VmHWM" (the peak) of this process, in MiB.
double statusMiB(const char* key) {
    double kib = 0;
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        const std::size_t length = std::strlen(key);
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
                kib = std::atof(line + length + 1);
            }
        }
        std::fclose(status);
    }
    return kib / 1024.0;
}

// What the allocator hands out now, as against what it holds (resident memory).
double heapInUseMiB() {
    const auto info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// The whole process's (RUSAGE_SELF) or the calling thread's (RUSAGE_THREAD).
double cpuSeconds(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    const auto value = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return value(usage.ru_utime) + value(usage.ru_stime);
}

// Sorted copies give the figures; the vector itself keeps its order.
struct Spread {
    double median = 0, p99 = 0, max = 0;
    std::size_t count = 0;
    Clock::time_point longestAt; // when the longest wait began
};

Spread spreadOf(std::vector<double> values) {
    Spread spread;
    spread.count = values.size();
    if (values.empty()) {
        return spread;
    }
    std::sort(values.begin(), values.end());
    spread.median = values[values.size() / 2];
    spread.p99 = values[static_cast<std::size_t>(0.99 * double(values.size() - 1))];
    spread.max = values.back();
    return spread;
}

// Every 10 ms, an event posted to the main thread; how long each waited to be handled.
class AnswerProbe {
public:
    explicit AnswerProbe(QObject* mainThreadObject) : m_target(mainThreadObject) {
        m_thread = std::jthread([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                const auto sent = Clock::now();
                QMetaObject::invokeMethod(
                    m_target, [this, sent] { record(sent, Clock::now()); }, Qt::QueuedConnection);
                std::this_thread::sleep_for(10ms);
                m_ownCpu = cpuSeconds(RUSAGE_THREAD);
            }
        });
    }

    // The probe thread's own CPU time: the bench's, not the window's.
    double ownCpuSeconds() const { return m_ownCpu; }

    // Forgets what was sent before now.
    void restart() {
        std::lock_guard lock(m_mutex);
        m_waits.clear();
        m_sent.clear();
        m_longest = 0;
        m_since = Clock::now();
    }
    Spread spread() {
        std::lock_guard lock(m_mutex);
        Spread spread = spreadOf(m_waits);
        spread.longestAt = m_longestAt;
        return spread;
    }
    // Of the waits that began before `when`, or at it and after.
    Spread spreadBefore(Clock::time_point when) { return spreadOf(waitsFrom(when, false)); }
    Spread spreadFrom(Clock::time_point when) { return spreadOf(waitsFrom(when, true)); }
    // Of the waits still pending at `from` or begun later, that began before `until`.
    Spread spreadPendingBetween(Clock::time_point from, Clock::time_point until) {
        std::lock_guard lock(m_mutex);
        std::vector<double> waits;
        for (std::size_t i = 0; i < m_waits.size(); ++i) {
            const auto handled =
                m_sent[i] + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double, std::milli>(m_waits[i]));
            if (handled >= from && m_sent[i] < until) {
                waits.push_back(m_waits[i]);
            }
        }
        return spreadOf(waits);
    }

private:
    std::vector<double> waitsFrom(Clock::time_point when, bool after) {
        std::lock_guard lock(m_mutex);
        std::vector<double> waits;
        for (std::size_t i = 0; i < m_waits.size(); ++i) {
            if ((m_sent[i] >= when) == after) {
                waits.push_back(m_waits[i]);
            }
        }
        return waits;
    }

    void record(Clock::time_point sent, Clock::time_point handled) {
        std::lock_guard lock(m_mutex);
        if (sent >= m_since) {
            m_waits.push_back(milliseconds(handled - sent));
            m_sent.push_back(sent);
            if (m_waits.back() >= m_longest) {
                m_longest = m_waits.back();
                m_longestAt = sent;
            }
        }
    }

    QObject* m_target;
    std::atomic<double> m_ownCpu = 0;
    std::mutex m_mutex;
    std::vector<double> m_waits;
    std::vector<Clock::time_point> m_sent;
    Clock::time_point m_since;
    double m_longest = 0;
    Clock::time_point m_longestAt;
    std::jthread m_thread;
};

// Paints of the main window's widgets, seen by an application-wide event filter.
class PaintWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_counting) {
            ++m_counts[{watched->metaObject()->className(), event->type()}];
        }
        if (event->type() == QEvent::Paint) {
            if (!firstPaint && watched->isWidgetType() &&
                qobject_cast<quarry::MainWindow*>(static_cast<QWidget*>(watched)->window())) {
                firstPaint = Clock::now();
            }
            if (watched == listViewport) {
                ++listPaints;
                if (!listedPaint && listed && listed()) {
                    listedPaint = Clock::now();
                }
            }
        }
        return false;
    }

    // Events by receiver's class and type, from now on (or not at all).
    void countEvents(bool on) {
        m_counting = on;
        m_counts.clear();
    }
    std::vector<std::pair<long, std::string>> eventCounts() const {
        std::vector<std::pair<long, std::string>> counts;
        for (const auto& [key, count] : m_counts) {
            counts.emplace_back(count, std::string(key.first) + " " + std::to_string(key.second));
        }
        std::sort(counts.rbegin(), counts.rend());
        return counts;
    }

    std::optional<Clock::time_point> firstPaint;
    QPointer<QWidget> listViewport;
    long listPaints = 0;
    // The first paint of the list once `listed` holds.
    std::function<bool()> listed;
    std::optional<Clock::time_point> listedPaint;

private:
    bool m_counting = false;
    std::map<std::pair<const char*, QEvent::Type>, long> m_counts;
};

PaintWatch* paints = nullptr;
AnswerProbe* probe = nullptr;
// The event loop's first turn.
Clock::time_point loopStart;

// Handles events until `ready` holds or `limit` has passed; checks every `step`.
bool waitUntil(const std::function<bool()>& ready, Clock::duration limit,
               std::chrono::milliseconds step = 10ms) {
    const auto deadline = Clock::now() + limit;
    while (!ready()) {
        if (Clock::now() > deadline) {
            return false;
        }
        bench::pause(step);
    }
    return true;
}

// Handles events, without sleeping past them, until the list has painted again after `before`.
bool waitForListPaint(long before, Clock::duration limit) {
    const auto deadline = Clock::now() + limit;
    while (paints->listPaints == before) {
        if (Clock::now() > deadline) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (paints->listPaints == before) {
            std::this_thread::sleep_for(200us);
        }
    }
    return true;
}

// Milliseconds from `action` until the main thread has handled it and the events it posted and,
// when the list repaints within `grace` of that, until the paint is done. An action that leaves
// the rows as they were repaints nothing.
double untilRedrawn(const std::function<void()>& action, Clock::duration grace) {
    const long before = paints->listPaints;
    const auto begin = Clock::now();
    action();
    QCoreApplication::processEvents();
    auto end = Clock::now();
    if (paints->listPaints != before || waitForListPaint(before, grace)) {
        end = Clock::now();
    }
    return milliseconds(end - begin);
}

quarry::MainWindow* mainWindow() {
    for (auto* widget : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<quarry::MainWindow*>(widget)) {
            return window;
        }
    }
    return nullptr;
}

template <typename Widget> Widget* part() {
    auto* window = mainWindow();
    return window ? window->findChild<Widget*>() : nullptr;
}

int listedRows() {
    auto* list = part<quarry::DeviceList>();
    return list ? list->tableModel().rowCount() : -1;
}

void watchList() {
    if (auto* list = part<quarry::DeviceList>()) {
        paints->listViewport = list->listView().viewport();
    }
}

void key(QWidget* target, int code, const QString& text = {}, Qt::KeyboardModifiers mods = {}) {
    QKeyEvent press(QEvent::KeyPress, code, mods, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, code, mods, text);
    QCoreApplication::sendEvent(target, &release);
}

void click(QWidget* target, QPoint at) {
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

bool scanning() {
    auto* window = mainWindow();
    return window && window->windowTitle().contains(QStringLiteral("●"));
}

// Handles events until the title says a run is on (or off), woken by the title's change: a
// driver that polled would add wake-ups of its own to the window's cost.
bool waitForScanning(bool on, std::chrono::seconds limit) {
    auto* window = mainWindow();
    if (!window || scanning() == on) {
        return window != nullptr;
    }
    QEventLoop loop;
    QObject::connect(window, &QWidget::windowTitleChanged, &loop, [&] {
        if (scanning() == on) {
            loop.quit();
        }
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
    return scanning() == on;
}

void fail(const char* what) {
    std::printf("error %s\n", what);
    std::fflush(stdout);
    QCoreApplication::exit(3);
}

// The save command, answered in its dialog with `file`.
bool saveThroughDialog(const std::string& file) {
    QAction* save = nullptr;
    for (auto* action : mainWindow()->actions()) {
        if (action->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_S)) {
            save = action;
        }
    }
    if (!save) {
        return false;
    }
    std::error_code ignored;
    std::filesystem::remove(file, ignored); // else the dialog asks before replacing it
    // The dialog runs modally inside trigger(): a timer answers it from there.
    QTimer answer;
    answer.setInterval(100ms);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            // Typed into its name field, as a person would.
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                name->setText(QString::fromStdString(file));
            }
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            answer.stop();
        }
    });
    answer.start();
    save->trigger();
    answer.stop();
    std::error_code error;
    return waitUntil(
        [&] {
            return std::filesystem::exists(file, error) &&
                   std::filesystem::file_size(file, error) > 0;
        },
        60s, 100ms);
}

// With QUARRYMAP_BENCH_EVENTS set, the run's most frequent events: what woke the main thread.
void printEventCounts() {
    const auto counts = paints->eventCounts();
    for (std::size_t i = 0; i < std::min<std::size_t>(30, counts.size()); ++i) {
        std::printf("events %ld %s\n", counts[i].first, counts[i].second.c_str());
    }
    paints->countEvents(false);
}

void printAnswer(const char* key, const Spread& spread) {
    std::printf("%s median_ms %.1f p99_ms %.1f max_ms %.1f samples %zu", key, spread.median,
                spread.p99, spread.max, spread.count);
    if (spread.longestAt != Clock::time_point{}) {
        std::printf(" max_at_s %.3f", seconds(spread.longestAt - kProcessStart));
    }
    std::printf("\n");
}

// With QUARRYMAP_BENCH_SHOT=PREFIX, pictures of the window 1 and 3 s into the first scan, for a
// person to look at the running window: PREFIX-1s.png, PREFIX-3s.png.
void shootDuringTheScan() {
    const char* prefix = std::getenv("QUARRYMAP_BENCH_SHOT");
    if (!prefix) {
        return;
    }
    for (const int second : {1, 3}) {
        QTimer::singleShot(second * 1000, [path = std::string(prefix), second] {
            if (auto* window = mainWindow()) {
                window->grab().save(
                    QString::fromStdString(path + "-" + std::to_string(second) + "s.png"));
            }
        });
    }
}

void scanRuns() {
    bench::pause(1000ms);
    // The idle window's main thread does little but answer the probe: what the probe's own
    // wake-ups cost it, a second at a time.
    const double idleCpuBefore = cpuSeconds(RUSAGE_THREAD);
    const auto idleBegin = Clock::now();
    bench::pause(2000ms);
    const double idleMainCpuPerS =
        (cpuSeconds(RUSAGE_THREAD) - idleCpuBefore) / seconds(Clock::now() - idleBegin);
    std::printf("idle rss_mib %.1f peak_mib %.1f heap_mib %.1f main_cpu_per_s %.4f\n",
                statusMiB("VmRSS"), statusMiB("VmHWM"), heapInUseMiB(), idleMainCpuPerS);
    auto* bar = part<quarry::TopBar>();
    if (!bar) {
        return fail("no top bar");
    }
    bar->profilePicker()->segment(quarry::ScanProfile::quick)->click();
    auto* field = bar->rangeField();
    field->setFocus();
    field->clear();
    for (const QChar c : QString::fromStdString(options.target)) {
        key(field, 0, QString(c));
    }
    watchList();
    for (int run = 1; run <= options.runs; ++run) {
        const double cpuBefore = cpuSeconds() - probe->ownCpuSeconds();
        const double mainCpuBefore = cpuSeconds(RUSAGE_THREAD);
        probe->restart();
        const auto begin = Clock::now();
        paints->countEvents(std::getenv("QUARRYMAP_BENCH_EVENTS") != nullptr);
        if (run == 1) {
            key(field, Qt::Key_Return);
        } else {
            part<quarry::TopBar>()->scanButton()->click();
        }
        if (!waitForScanning(true, 10s)) {
            return fail("the scan did not start");
        }
        if (run == 1) {
            shootDuringTheScan();
        }
        if (!waitForScanning(false, 3600s)) {
            return fail("the scan did not end");
        }
        const auto done = Clock::now();
        if (options.expect >= 0) {
            waitUntil([] { return listedRows() >= options.expect; }, 10s, 5ms);
        }
        const auto listed = Clock::now();
        const double cpu = cpuSeconds() - probe->ownCpuSeconds() - cpuBefore;
        const double mainCpu = cpuSeconds(RUSAGE_THREAD) - mainCpuBefore;
        printEventCounts();
        const auto answer = probe->spread();
        bench::pause(1000ms);
        std::printf(
            "run %d wall_s %.2f done_s %.2f cpu_s %.2f main_cpu_s %.2f rows %d rss_mib %.1f "
            "peak_mib %.1f heap_mib %.1f\n",
            run, seconds(listed - begin), seconds(done - begin), cpu, mainCpu, listedRows(),
            statusMiB("VmRSS"), statusMiB("VmHWM"), heapInUseMiB());
        printAnswer(("answer " + std::to_string(run)).c_str(), answer);
        std::fflush(stdout);
        if (run == 1 && !options.save.empty()) {
            if (!saveThroughDialog(options.save)) {
                return fail("the scan was not saved");
            }
            bench::pause(1000ms);
            std::printf("saved %s rss_mib %.1f\n", options.save.c_str(), statusMiB("VmRSS"));
        }
    }
    QCoreApplication::exit(0);
}

void openSaved() {
    if (!std::filesystem::exists(options.target)) {
        return fail("no saved scan to open");
    }
    watchList();
    // The hand-over begins as the document's hosts reach the scan's model.
    std::optional<Clock::time_point> landed;
    QObject landing;
    if (auto* list = part<quarry::DeviceList>()) {
        QObject::connect(&list->tableModel().scan().hosts(), &quarry::ScanHosts::hostsReset,
                         &landing, [&landed] {
                             if (!landed) {
                                 landed = Clock::now();
                             }
                         });
    }
    paints->listed = [] { return listedRows() >= std::max(1, options.expect); };
    if (!waitUntil([] { return paints->listedPaint.has_value(); }, 300s, 5ms)) {
        return fail("the saved scan was not listed");
    }
    const auto listed = *paints->listedPaint;
    const auto answer = probe->spread();
    std::printf("open first_paint_s %.3f listed_s %.3f loop_start_s %.3f rows %d\n",
                paints->firstPaint ? seconds(*paints->firstPaint - kProcessStart) : -1.0,
                seconds(listed - kProcessStart), seconds(loopStart - kProcessStart), listedRows());
    printAnswer("answer open", answer);
    // The window's own start-up (its first show and paint) apart from the hand-over of the hosts.
    if (paints->firstPaint) {
        printAnswer("answer start-up", probe->spreadBefore(*paints->firstPaint));
        printAnswer("answer after-first-paint", probe->spreadFrom(*paints->firstPaint));
    }
    if (landed) {
        printAnswer("answer hand-over", probe->spreadPendingBetween(*landed, listed));
    }
    bench::pause(1000ms);

    auto& header = part<quarry::DeviceList>()->header();
    std::vector<double> sorts;
    int redrawn = 0;
    std::string firstRowAfterName;
    for (const auto column : {quarry::DeviceColumn::name, quarry::DeviceColumn::name,
                              quarry::DeviceColumn::vendor, quarry::DeviceColumn::ip}) {
        const auto cell = header.cellRect(column);
        if (!cell) {
            return fail("no header cell");
        }
        const long paintsBefore = paints->listPaints;
        sorts.push_back(untilRedrawn([&] { click(&header, cell->center()); }, 100ms));
        redrawn += paints->listPaints != paintsBefore ? 1 : 0;
        if (firstRowAfterName.empty()) {
            const auto& rows = part<quarry::DeviceList>()->tableModel();
            firstRowAfterName = rows.rowCount() > 0 ? rows.host(0).ip : "-";
        }
        bench::pause(300ms);
    }
    std::printf("sort_check redrawn %d of %zu first_row_by_name %s\n", redrawn, sorts.size(),
                firstRowAfterName.c_str());
    std::printf("sort first_ms %.1f", sorts.front());
    for (std::size_t i = 1; i < sorts.size(); ++i) {
        std::printf(" then_ms %.1f", sorts[i]);
    }
    std::printf("\n");

    auto* edit = part<quarry::TopBar>()->searchField()->edit();
    edit->setFocus();
    std::vector<double> keystrokes;
    const auto typeOne = [&](int code, const QString& text) {
        keystrokes.push_back(untilRedrawn([&] { key(edit, code, text); }, 50ms));
        bench::pause(100ms);
    };
    const QString text = QString::fromStdString(options.search);
    for (const QChar c : text) {
        typeOne(0, QString(c));
    }
    const int rowsFound = listedRows();
    for (qsizetype i = 0; i < text.size(); ++i) {
        typeOne(Qt::Key_Backspace, {});
    }
    const auto spread = spreadOf(keystrokes);
    const auto slow =
        std::count_if(keystrokes.begin(), keystrokes.end(), [](double ms) { return ms >= 50; });
    std::printf("keystroke median_ms %.1f max_ms %.1f slow %ld of %zu rows_at_full_text %d\n",
                spread.median, spread.max, static_cast<long>(slow), keystrokes.size(), rowsFound);
    std::printf("peak_mib %.1f\n", statusMiB("VmHWM"));
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

// Runs as the application object is made, before the window exists.
void hook() {
    paints = new PaintWatch;
    QCoreApplication::instance()->installEventFilter(paints);
    probe = new AnswerProbe(paints);
    // Queued twice: the program queues its own first work (opening the file) after this hook,
    // and that must run as it does without the benchmark, before anything here waits.
    QTimer::singleShot(0, paints, [] {
        loopStart = Clock::now();
        probe->restart();
        QTimer::singleShot(0, paints, [] {
            if (options.mode == "scan") {
                scanRuns();
            } else {
                openSaved();
            }
        });
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(hook)

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2 || (args[0] != "scan" && args[0] != "open")) {
        std::fprintf(stderr, "usage: window_lab_bench scan RANGE [--runs N] [--expect ROWS] "
                             "[--save FILE]\n       window_lab_bench open FILE [--expect ROWS] "
                             "[--search TEXT]\n");
        return 2;
    }
    options.mode = args[0];
    options.target = args[1];
    for (std::size_t i = 2; i + 1 < args.size(); i += 2) {
        if (args[i] == "--runs") {
            options.runs = std::atoi(args[i + 1].c_str());
        } else if (args[i] == "--expect") {
            options.expect = std::atoi(args[i + 1].c_str());
        } else if (args[i] == "--save") {
            options.save = args[i + 1];
        } else if (args[i] == "--search") {
            options.search = args[i + 1];
        }
    }
    // The program's own arguments: its name, and the saved scan to open.
    std::vector<std::string> arguments{argv[0]};
    if (options.mode == "open") {
        arguments.push_back(options.target);
    }
    // The preferences of the user the bench runs as, as the program's own start reads them.
    auto preferences =
        std::make_shared<quarry::JsonPreferencesStore>(quarry::JsonPreferencesStore::defaultPath());
    quarry::Localization::start(*preferences);
    int qtArgc = 1;
    return quarry::runWindowApplication(qtArgc, argv, arguments, std::move(preferences));
}
