// What a user does to the rows of a large list, as the window's thread lives it: the real main
// window, shown on the offscreen platform with its inspector, driven through its own widgets;
// no network.
//
//   window_selection_bench               65,536 named hosts (MAC, name, one of 24 vendors, and
//                                        two open ports on one host in seven)
//   --hosts N                            N such hosts instead (1,000,000 is the large case)
//   --baseline                           a baseline of as many hosts compared first, so that
//                                        every step also follows the comparison shown
//   --rounds R                           each step R times (3)
//
// Each round times: Select All (the Edit menu's action, Ctrl+A); the right-click menu opened on
// a row of that selection and closed with Escape; the port-scan sheet opened on it (the Device
// menu's Scan Ports…, nothing sent) and closed with Escape; a click on one row after it; a name
// given to that row's device in the inspector's field (Return); the Delete key on the list; and,
// from the first row, a Shift-click on the last. For each step, the longest wait of an event that
// another thread posts to the main thread every 2 ms, from the step until its outcome shows and for
// 300 ms after (what it left to later turns): the longest the window could not paint. Each step's
// outcome is checked (the selection and the rows that show it, the menu's and the sheet's count of
// every selected host, the name stored and shown, the host gone and the comparison shown again)
// before its figure counts; one that fails or never shows ends the bench with exit 1. Aims: every
// step under 16 ms (a frame at 60 Hz) with up to 65,536 hosts, under 50 ms with more, and no step's
// peak resident size (the kernel's mark, reset before it) more than one copy of the hosts above
// the list shown; exit 1 when one is missed.
#include "app/model/app_model.h"
#include "app/model/hosts/saved_scan.h"
#include "app/model/run/scan_controller.h"
#include "app/views/appearance.h"
#include "app/views/controls/commit_field.h"
#include "app/views/controls/text_button.h"
#include "app/views/device_table/device_context_menu.h"
#include "app/views/device_table/device_list.h"
#include "app/views/device_table/device_list_view.h"
#include "app/views/device_table/device_table_model.h"
#include "app/views/inspector/inspector_detail_page.h"
#include "app/views/inspector/inspector_label_editor.h"
#include "app/views/inspector/inspector_view.h"
#include "app/views/offscreen/offscreen_rendering.h"
#include "app/views/sheets/port_scan_sheet.h"
#include "app/views/window/content_view.h"
#include "app/views/window/list_area.h"
#include "app/views/window/main_window.h"
#include "app/views/window/menu_commands.h"
#include "core/model/ipv4.h"
#include "core/model/json_preferences_store.h"
#include "core/model/localization.h"
#include "core/report/snapshot_io.h"
#include "support/bench_bonjour.h"
#include "support/peak_memory.h"
#include "support/timed_application.h"
#include "support/turn_probe.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using namespace std::chrono_literals;

constexpr std::uint32_t kFirst = 0x0A000000u; // 10.0.0.0
constexpr std::uint32_t kFrameHosts = 65'536;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "window_selection_bench: %s\n", why.c_str());
    std::exit(1);
}

quarry::Host record(std::uint32_t i) {
    const unsigned scrambled = (i * 2654435761u) >> 8;
    quarry::Host host;
    host.ip = quarry::IPv4::string(kFirst + i);
    host.hostname = "host-" + std::to_string(scrambled % 100000) + ".lab";
    char mac[18];
    std::snprintf(mac, sizeof mac, "02:00:%02x:%02x:%02x:%02x", (i >> 24) & 0xFF, (i >> 16) & 0xFF,
                  (i >> 8) & 0xFF, i & 0xFF);
    host.mac = mac;
    host.vendor = "Vendor " + std::to_string(scrambled % 24);
    host.vendorStatus = quarry::VendorStatus::matched;
    host.rttMs = scrambled % 20000 / 100.0;
    host.ttl = 64;
    if (i % 7 == 0) {
        host.openPorts = {22, 80};
    }
    return host;
}

quarry::ScanSnapshot document(std::uint32_t hosts) {
    quarry::ScanSnapshot snapshot;
    snapshot.createdAt = std::chrono::sys_seconds(std::chrono::seconds(1'790'000'000));
    snapshot.rangeInput = "10.0.0.0/8";
    snapshot.hosts.reserve(hosts);
    for (std::uint32_t i = 0; i < hosts; ++i) {
        snapshot.hosts.push_back(record(i));
    }
    return snapshot;
}

// The same addresses but 1%, and another name on one host in 50.
quarry::ScanSnapshot baselineDocument(std::uint32_t hosts) {
    quarry::ScanSnapshot snapshot;
    snapshot.createdAt = std::chrono::sys_seconds(std::chrono::seconds(1'780'000'000));
    snapshot.rangeInput = "10.0.0.0/8";
    snapshot.hosts.resize(hosts);
    for (std::uint32_t i = 0; i < hosts; ++i) {
        snapshot.hosts[i].ip = quarry::IPv4::string(kFirst + hosts / 100 + i);
        if (i % 50 == 0) {
            snapshot.hosts[i].hostname = "before";
        }
    }
    return snapshot;
}

void write(const std::filesystem::path& file, const quarry::ScanSnapshot& snapshot) {
    const auto bytes = quarry::SnapshotIO::encode(snapshot);
    if (!bytes || !(std::ofstream(file, std::ios::binary) << *bytes)) {
        fail("could not write " + file.string());
    }
}

void waitFor(const char* what, const std::function<bool()>& done) {
    const auto deadline = Clock::now() + 600s;
    while (!done()) {
        if (Clock::now() > deadline) {
            fail(std::string(what) + ": not shown after 600 s");
        }
        bench::pause(2ms);
    }
}

void sendKey(QWidget* to, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &release);
}

void click(QWidget* viewport, const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF local(at);
    const QPointF global(viewport->mapToGlobal(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      modifiers);
    QCoreApplication::sendEvent(viewport, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton,
                        modifiers);
    QCoreApplication::sendEvent(viewport, &release);
}

// A right click at `at`: the menu's own loop runs until Escape, sent once the menu shows, closes
// it. Returns the menu's first line, its heading when several hosts are its targets.
QString contextMenuHeading(QWidget* viewport, const QPoint& at) {
    QString heading;
    QTimer watch;
    const auto deadline = Clock::now() + 600s;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* popup = QApplication::activePopupWidget();
        if (Clock::now() > deadline) {
            fail("the context menu: not shown after 600 s");
        }
        auto* menu = qobject_cast<quarry::DeviceContextMenu*>(popup);
        if (menu && menu->isVisible() && !menu->actions().isEmpty()) {
            heading = menu->actions().front()->text().remove(QLatin1Char('&'));
            watch.stop();
            sendKey(menu, Qt::Key_Escape);
        }
    });
    watch.start(1);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QCoreApplication::sendEvent(viewport, &event);
    return heading;
}

bool showsText(const QWidget& widget, const QString& start) {
    const auto labels = widget.findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(),
                       [&](const QLabel* label) { return label->text().startsWith(start); });
}

} // namespace

int main(int argc, char** argv) {
    const std::string hostsFlag = bench::stringFlag(argc, argv, "--hosts");
    const auto hosts =
        static_cast<std::uint32_t>(hostsFlag.empty() ? kFrameHosts : std::stoul(hostsFlag));
    const bool withBaseline = bench::hasFlag(argc, argv, "--baseline");
    const int rounds = bench::intFlag(argc, argv, "--rounds", 3);
    if (hosts < 16 || rounds < 1) {
        fail("at least 16 hosts and one round");
    }
    const double aimMs = hosts <= kFrameHosts ? 16 : 50;

    quarry::useOffscreenRendering();
    bench::TimedApplication<QApplication> app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    quarry::applyAppearance(app);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        fail("no temporary folder");
    }

    // The program's own store of preferences, whose writes go to a worker.
    auto preferences = std::make_shared<quarry::JsonPreferencesStore>(
        std::filesystem::path(folder.path().toStdString()) / "quarrymap" / "preferences.json");
    preferences->writeInBackground();
    quarry::AppModel model(preferences, false, quarry::AppModel::headlessParts());
    auto& scan = model.scan();
    model.presentation().setShowInspector(true);
    quarry::MainWindow window(model);
    window.resize(quarry::MainWindow::defaultSize);
    window.show();
    window.activateWindow();
    waitFor("the window active", [&] { return QApplication::activeWindow() == &window; });
    auto& deviceList =
        *qobject_cast<quarry::DeviceList*>(&window.content().listArea().deviceList());
    quarry::DeviceListView& list = deviceList.listView();
    quarry::DeviceTableModel& table = deviceList.tableModel();
    const auto listsAllShown = [&] {
        return static_cast<std::size_t>(table.rowCount()) == scan.list().filteredCount();
    };
    const auto compared = [&] {
        return !withBaseline ||
               (!scan.comparison().computing() && scan.comparison().diff().has_value());
    };

    {
        // Listed as the window lists a saved scan, read and keyed on a worker; a list too large
        // for a document is applied here instead.
        const auto listed = document(hosts);
        const std::filesystem::path file = folder.filePath("listed.quarrydoc").toStdString();
        write(file, listed);
        if (std::filesystem::file_size(file) <= quarry::SavedScan::maxFileBytes) {
            model.documents().open(file);
        } else {
            scan.applySnapshot(listed);
        }
    }
    waitFor("listing the hosts", [&] {
        return scan.hosts().all().size() == hosts && model.documents().fileReadersIdle() &&
               listsAllShown();
    });
    if (model.presentation().alert()) {
        fail("listing the hosts: " + model.presentation().alert()->message);
    }
    if (withBaseline) {
        const std::filesystem::path file = folder.filePath("baseline.quarrydoc").toStdString();
        write(file, baselineDocument(hosts));
        model.documents().baseline().compare(file);
        waitFor("the baseline", [&] {
            return model.documents().fileReadersIdle() &&
                   !model.documents().baseline().comparingFile() && compared();
        });
    }
    malloc_trim(0);
    bench::pause(300ms);
    // A step may hold besides the list shown what one more copy of its hosts weighs.
    const double oneCopyMiB = bench::PeakMemory::weightMiB([&] { return scan.hosts().all(); });
    malloc_trim(0);
    const double shownMiB = bench::PeakMemory::residentMiB();

    bench::TurnProbe probe(2ms);
    bench::PeakMemory peak;
    std::map<std::string, std::vector<double>> figures;
    std::map<std::string, double> peaksMiB; // the highest over the rounds, above the list shown
    const std::vector<std::string> steps = {"Select All",
                                            "context menu after Select All",
                                            "Scan Ports after Select All",
                                            "one row after Select All",
                                            "a name given to one device",
                                            "Delete on one row",
                                            "Shift-click over the whole list"};
    const auto step = [&](const std::string& name, const std::function<void()>& action,
                          const std::function<bool()>& done) {
        bench::pause(100ms);
        peak.reset();
        probe.restart();
        QTimer::singleShot(0, &window, action); // from the event loop, as a key or click is
        waitFor(name.c_str(), done);
        bench::pause(300ms);
        if (!done()) {
            fail(name + ": undone after it showed");
        }
        const auto longest = probe.longest();
        if (!longest) {
            fail(name + ": the probe saw no turn");
        }
        figures[name].push_back(*longest);
        peaksMiB[name] = std::max(peaksMiB[name], peak.peakMiB() - shownMiB);
    };

    QAction& selectAll = window.commands().action(quarry::MenuCommands::Command::selectAll);
    QAction& scanPorts = window.commands().action(quarry::MenuCommands::Command::scanPorts);
    auto* field = window.findChild<quarry::InspectorView*>()->detailPage()->labelEditor()->field();
    for (int round = 0; round < rounds; ++round) {
        const auto& selection = scan.hosts().selection();
        const auto rowSelected = [&](int row) {
            return table.data(table.index(row, 0), quarry::DeviceTableModel::SelectedRole).toBool();
        };
        step(
            steps[0], [&] { selectAll.trigger(); },
            [&] {
                const int last = table.rowCount() - 1;
                return selection.size() == scan.list().filteredCount() && rowSelected(0) &&
                       rowSelected(last);
            });

        const int row = 2 + round;
        const quarry::Uuid id = table.shownIds().at(static_cast<std::size_t>(row));
        const QRect rect = list.visualRect(table.index(row, 0));
        const auto allSelected = [&] {
            return selection.size() == scan.list().filteredCount() && rowSelected(row);
        };
        // "65536 appareils", "65536 devices": the count heads the sheet's line of targets.
        const QString everyHost = QString::number(scan.list().filteredCount()) + ' ';
        const QString selectedHeading =
            QString::number(scan.list().filteredCount()) +
            QString::fromStdString(quarry::L(" appareils sélectionnés", " selected devices"));
        std::optional<QString> heading;
        step(
            steps[1], [&] { heading = contextMenuHeading(list.viewport(), rect.center()); },
            [&] {
                return heading && *heading == selectedHeading &&
                       !QApplication::activePopupWidget() && allSelected();
            });
        if (!heading) {
            fail("the context menu never closed");
        }

        const auto sheet = [&] { return window.findChild<quarry::PortScanSheet*>(); };
        step(
            steps[2], [&] { scanPorts.trigger(); },
            [&] {
                return model.presentation().isPresented(quarry::Presentation::portScan) &&
                       sheet() && sheet()->isVisible() && showsText(*sheet(), everyHost) &&
                       sheet()->startButton()->isEnabled() && allSelected();
            });
        if (scan.progress().state().isScanning()) {
            fail("opening the port-scan sheet started a scan");
        }
        sendKey(QApplication::focusWidget(), Qt::Key_Escape);
        waitFor("the port-scan sheet closed", [&] {
            return !model.presentation().isPresented(quarry::Presentation::portScan) &&
                   (!sheet() || !sheet()->isVisible());
        });
        // The offscreen platform gives the window back its keys only when asked.
        window.activateWindow();
        waitFor("the window active again", [&] { return QApplication::activeWindow() == &window; });

        step(
            steps[3], [&] { click(list.viewport(), QPoint(rect.right() - 40, rect.center().y())); },
            [&] {
                return selection.size() == 1 && scan.hosts().isSelected(id) && rowSelected(row) &&
                       !rowSelected(0);
            });

        // Return on the row puts the keys in the inspector's field; the name is typed there.
        if (!list.hasFocus()) {
            fail("the list does not have the keys after the click");
        }
        sendKey(&list, Qt::Key_Return);
        waitFor("the name field", [&] { return field->hasFocus(); });
        const std::string name = "Desk " + std::to_string(round);
        field->selectAll();
        for (const QChar c : QString::fromStdString(name)) {
            sendKey(field, c.isLetter() ? Qt::Key_A : Qt::Key_Space, QString(c));
        }
        if (field->text().toStdString() != name) {
            fail("typing the name gave \"" + field->text().toStdString() + "\"");
        }
        step(
            steps[4], [&] { sendKey(field, Qt::Key_Return); },
            [&] {
                const quarry::Host* host = scan.hosts().find(id);
                return host && scan.labels().label(*host) == name && list.hasFocus() &&
                       table.deviceRow(row).title == name;
            });

        const std::size_t before = scan.hosts().all().size();
        step(
            steps[5], [&] { sendKey(&list, Qt::Key_Delete); },
            [&] {
                return scan.hosts().all().size() == before - 1 && !scan.hosts().find(id) &&
                       selection.empty() && listsAllShown() && compared();
            });

        // Anchored on the first row, then the last row Shift-clicked at the bottom of the list.
        const QRect first = list.visualRect(table.index(0, 0));
        click(list.viewport(), QPoint(first.right() - 40, first.center().y()));
        waitFor("the first row", [&] { return selection.size() == 1 && rowSelected(0); });
        list.scrollToBottom();
        const int last = table.rowCount() - 1;
        waitFor("the last row", [&] {
            return list.viewport()->rect().contains(list.visualRect(table.index(last, 0)).center());
        });
        const QRect end = list.visualRect(table.index(last, 0));
        step(
            steps[6],
            [&] {
                click(list.viewport(), QPoint(end.right() - 40, end.center().y()),
                      Qt::ShiftModifier);
            },
            [&] {
                return selection.size() == scan.list().filteredCount() && rowSelected(0) &&
                       rowSelected(last);
            });
        sendKey(&list, Qt::Key_Escape);
        list.scrollToTop();
        waitFor("nothing selected",
                [&] { return selection.empty() && list.visualRect(table.index(0, 0)).top() >= 0; });
    }

    std::printf("the real window, offscreen: %u named hosts%s, %d rounds\n", hosts,
                withBaseline ? ", a baseline of as many shown" : "", rounds);
    std::printf("%-32s %-30s %12s %18s\n", "step", "longest turn of each round", "aim",
                "peak over the list");
    bool met = true;
    for (const std::string& name : steps) {
        std::string each;
        double worst = 0;
        for (const double ms : figures[name]) {
            char text[32];
            std::snprintf(text, sizeof text, "%s%.1f", each.empty() ? "" : " / ", ms);
            each += text;
            worst = std::max(worst, ms);
        }
        met = met && worst < aimMs && peaksMiB[name] <= oneCopyMiB;
        std::printf("%-32s %-27s ms %9s%.0f ms %14.0f MiB\n", name.c_str(), each.c_str(), "under ",
                    aimMs, peaksMiB[name]);
    }
    std::printf("the list shown: %.0f MiB resident; one copy of its hosts: %.0f MiB, the most a "
                "step may hold besides\n",
                shownMiB, oneCopyMiB);
    std::printf("%s\n", met ? "aim met" : "AIM NOT MET");
    return met ? 0 : 1;
}
