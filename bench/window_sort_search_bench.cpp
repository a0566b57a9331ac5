// Sorting and searching a large device list, as the window's thread lives them: the real main
// window, shown on the offscreen platform, over the application model; no network.
//
//   window_sort_search_bench [HOSTS...]   one run per size (65,536 and 1,000,000)
//   --rounds N                            every step N times (1)
//
// Each size is a saved scan of HOSTS named hosts (a MAC, a name, one of 24 vendors, two open
// ports), opened in the window. Then, as a user does them: clicks on the Name, Vendor, Address
// and Name headers, Name again (reversed), one keystroke in the search field and its erasure,
// and a click on the Vendor header with the Delete key on a selected row 30 ms later, before the
// new order lands.
// For each, the longest wait of an event posted to the main thread every 2 ms by a thread of its
// own (whole turns: what the window cannot paint during) and how long until the list shows the
// step's result. A step counts only once the list shows every row the filter and the sorter
// give for the new choice, in that order, and the header marks the new order; a step that never
// shows it, or shows another list, ends the bench with exit 1. Aims: every step under 16 ms at
// 65,536 hosts, under 50 ms at 1,000,000; exit 1 too when one is missed.
//
// Memory: the resident size once the list is shown (the hosts, with the window's list of
// them), and for each step its peak above that and the bench's own sorter (what the bench
// holds besides: that step's expected order, and anything earlier steps left, count against
// the step). One copy of the hosts is what a copy of the model's vector of hosts adds to the
// resident size, weighed once the list is shown. Aim: no step's peak above the hosts passes
// one copy of them; exit 1 when one does.
#include "app/model/app_model.h"
#include "app/model/list/host_filter.h"
#include "app/model/list/host_sort_order.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/documents.h"
#include "app/views/appearance.h"
#include "app/views/chrome/search_field.h"
#include "app/views/device_table/device_list.h"
#include "app/views/device_table/device_list_view.h"
#include "app/views/device_table/device_table_header.h"
#include "app/views/device_table/device_table_model.h"
#include "app/views/offscreen/offscreen_rendering.h"
#include "app/views/window/content_view.h"
#include "app/views/window/list_area.h"
#include "app/views/window/main_window.h"
#include "core/model/ipv4.h"
#include "core/model/memory_preferences_store.h"
#include "support/bench_bonjour.h"
#include "support/peak_memory.h"
#include "support/sort_key_title.h"
#include "support/timed_application.h"
#include "support/turn_probe.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <malloc.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using namespace std::chrono_literals;

constexpr std::uint32_t kFirst = 0x0A000000u; // 10.0.0.0

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "window_sort_search_bench: %s\n", why.c_str());
    std::exit(1);
}

// A compact saved scan: every host named, with a MAC, one of 24 vendors and two open ports,
// about 110 bytes a host, under what an open reads at a million.
bool writeDocument(const std::string& file, std::uint32_t count) {
    std::ofstream out(file, std::ios::binary);
    out << R"({"version":1,"createdAt":"2026-01-02T03:04:05Z","rangeInput":"10.0.0.0/8","hosts":[)";
    char mac[32];
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t scrambled = (i * 2654435761u) >> 8;
        std::snprintf(mac, sizeof mac, "02:%02x:%02x:%02x:%02x:01", (i >> 24) & 0xff,
                      (i >> 16) & 0xff, (i >> 8) & 0xff, i & 0xff);
        out << (i == 0 ? "" : ",") << R"({"ip":")" << quarry::IPv4::string(kFirst + i)
            << R"(","hostname":"h)" << scrambled % 1'000'000 << R"(","mac":")" << mac
            << R"(","vendor":"Vendor )" << char('A' + scrambled % 24)
            << R"(","openPorts":[22,80]})";
    }
    out << R"(],"labels":{}})";
    return static_cast<bool>(out.flush());
}

struct Step {
    std::string name;
    double longestTurn = 0;
    double shownAfter = 0;
    double peakMiB = 0;
};

// The hosts' weight in memory, as the window holds them.
struct Listed {
    double beforeMiB = 0; // resident before the list was opened
    double shownMiB = 0;  // once it is shown: the hosts
    double oneCopyMiB = 0;
    double sorterMiB = 0; // the bench's own sorter, not the window's
};

class Run {
public:
    Run(QApplication& app, std::uint32_t count) : m_count(count) {
        quarry::applyAppearance(app);
        m_window.resize(quarry::MainWindow::defaultSize);
        m_window.show();
        auto& list =
            *qobject_cast<quarry::DeviceList*>(&m_window.content().listArea().deviceList());
        m_table = &list.tableModel();
        m_list = &list.listView();
        m_header = &list.header();
        m_search = m_window.findChild<quarry::SearchField*>();
        if (!m_search) {
            fail("no search field in the window");
        }
    }

    Listed open(const std::string& file) {
        Listed listed;
        quarry::FreedMemory::giveBack();
        listed.beforeMiB = bench::PeakMemory::residentMiB();
        m_model.documents().open(file);
        settle("open", [&] {
            return m_model.scan().hosts().all().size() == m_count &&
                   !m_model.documents().openingFile() &&
                   static_cast<std::size_t>(m_table->rowCount()) == m_count;
        });
        bench::pause(300ms);
        quarry::FreedMemory::giveBack();
        listed.shownMiB = bench::PeakMemory::residentMiB();
        listed.oneCopyMiB = bench::PeakMemory::weightMiB([this] { return hosts(); });
        if (listed.oneCopyMiB <= 0) {
            fail("a copy of the hosts weighs nothing: no measure for the peaks");
        }
        // The bench's own sorter: what each step's list must be, worked out apart from the window.
        m_sorter.assignAll(hosts());
        quarry::FreedMemory::giveBack();
        listed.sorterMiB = bench::PeakMemory::residentMiB() - listed.shownMiB;
        return listed;
    }

    Step sort(quarry::SortKey key, const std::string& name) {
        const quarry::SortChoice choice = list().sortChoice().toggled(key);
        const auto column = columnOf(key);
        const auto cell = m_header->cellRect(column);
        if (!cell) {
            fail(name + ": the header does not show the column");
        }
        return step(name, list().filter(), choice, [this, at = cell->center()] { click(at); });
    }

    // A header clicked, and the selected second row deleted before the new order lands.
    Step sortAndDelete(quarry::SortKey key, const std::string& name) {
        const quarry::SortChoice choice = list().sortChoice().toggled(key);
        const auto cell = m_header->cellRect(columnOf(key));
        if (!cell) {
            fail(name + ": the header does not show the column");
        }
        const quarry::Uuid gone = m_table->shownIds().at(1);
        m_model.scan().hosts().setSelection({gone});
        settle(name + ": the selection", [&] {
            return m_table->data(m_table->index(1, 0), quarry::DeviceTableModel::SelectedRole)
                .toBool();
        });
        const Step measured = step(
            name, list().filter(), choice,
            [this, at = cell->center()] {
                click(at);
                QTimer::singleShot(30ms, &m_target, [this] { pressDelete(); });
            },
            gone);
        // The bench's keys follow the list again for the steps after.
        m_sorter.assignAll(hosts());
        return measured;
    }

    Step type(const QString& keys, const std::string& name) {
        quarry::HostFilter filter = list().filter();
        QString text = QString::fromStdString(filter.searchQuery);
        for (const QChar key : keys) {
            text = key == '\b' ? text.chopped(1) : text + key;
        }
        filter.searchQuery = text.toStdString();
        return step(name, filter, list().sortChoice(), [this, keys] {
            for (const QChar key : keys) {
                press(key);
            }
        });
    }

private:
    const std::vector<quarry::Host>& hosts() const { return m_model.scan().hosts().all(); }
    quarry::HostListView& list() { return m_model.scan().list(); }

    static quarry::DeviceColumn columnOf(quarry::SortKey key) {
        for (const auto& column : quarry::kDeviceColumnTraits) {
            if (column.sortKey == key) {
                return column.column;
            }
        }
        fail("no column sorts by " + quarry::sortKeyTitle(key));
    }

    void click(QPoint at) {
        for (const auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, m_header->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(m_header, &event);
        }
    }

    void pressDelete() {
        for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, Qt::Key_Delete, Qt::NoModifier);
            QApplication::sendEvent(m_list, &event);
        }
    }

    void press(QChar key) {
        const bool erase = key == '\b';
        const int code = erase ? int(Qt::Key_Backspace) : int(key.toUpper().unicode());
        const QString text = erase ? QString() : QString(key);
        for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, code, Qt::NoModifier, text);
            QApplication::sendEvent(m_search->edit(), &event);
        }
    }

    // The ids of the hosts `filter` keeps, in `choice`'s order.
    std::vector<quarry::Uuid> expectedIds(const quarry::HostFilter& filter,
                                          const quarry::SortChoice& choice) {
        auto positions = filter.select(hosts(), m_model.scan().labels().table());
        m_sorter.sort(hosts(), positions, choice.order());
        std::vector<quarry::Uuid> ids;
        ids.reserve(positions.size());
        for (const std::size_t position : positions) {
            ids.push_back(hosts()[position].id);
        }
        return ids;
    }

    // A few rows spread over the list, the first and the last among them: cheap enough to ask
    // between the probe's events.
    bool looksShown(const std::vector<quarry::Uuid>& expected) const {
        const auto& shown = m_table->shownIds();
        if (shown.size() != expected.size()) {
            return false;
        }
        for (std::size_t i = 0; i <= 64 && !expected.empty(); ++i) {
            const std::size_t row = i * (expected.size() - 1) / 64;
            if (shown[row] != expected[row]) {
                return false;
            }
        }
        return true;
    }

    Step step(const std::string& name, const quarry::HostFilter& filter,
              const quarry::SortChoice& choice, const std::function<void()>& action,
              std::optional<quarry::Uuid> removed = std::nullopt) {
        auto expected = expectedIds(filter, choice);
        if (removed) {
            std::erase(expected, *removed);
        }
        bench::pause(300ms);
        quarry::FreedMemory::giveBack();
        m_peak.reset();
        m_probe.restart();
        const auto begin = Clock::now();
        QTimer::singleShot(0, &m_target, action); // from the event loop, as a user's input
        settle(name, [&] {
            return list().sortChoice() == choice && m_header->sortChoice() == choice &&
                   list().searchQuery() == filter.searchQuery && looksShown(expected);
        });
        Step measured{name, 0, bench::milliseconds(Clock::now() - begin)};
        // What the step left for later turns (freeing, repainting) counts too.
        bench::pause(300ms);
        measured.peakMiB = m_peak.peakMiB();
        const auto longest = m_probe.longest();
        if (!longest) {
            fail(name + ": the probe saw no turn");
        }
        measured.longestTurn = *longest;
        if (m_table->shownIds() != expected) {
            fail(name + ": the list shows other rows than the filter and the sorter give");
        }
        if (m_header->sortedColumn() != columnOf(choice.key)) {
            fail(name + ": the header marks another column");
        }
        return measured;
    }

    void settle(const std::string& step, const std::function<bool()>& done) {
        const auto deadline = Clock::now() + 600s;
        while (!done() || !m_model.documents().fileReadersIdle()) {
            if (m_model.presentation().alert()) {
                fail(step + ": " + m_model.presentation().alert()->message);
            }
            if (Clock::now() > deadline) {
                fail(step + ": nothing shown after 600 s");
            }
            bench::pause(2ms);
        }
    }

    std::uint32_t m_count;
    quarry::AppModel m_model{std::make_shared<quarry::MemoryPreferencesStore>(), false,
                             quarry::AppModel::headlessParts()};
    quarry::MainWindow m_window{m_model};
    quarry::DeviceTableModel* m_table = nullptr;
    quarry::DeviceTableHeader* m_header = nullptr;
    quarry::DeviceListView* m_list = nullptr;
    quarry::SearchField* m_search = nullptr;
    quarry::HostSorter m_sorter;
    QObject m_target;
    bench::TurnProbe m_probe{std::chrono::milliseconds(2)};
    bench::PeakMemory m_peak;
};

} // namespace

int main(int argc, char** argv) {
    std::vector<std::uint32_t> sizes;
    int rounds = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::stoi(argv[++i]));
        } else if (!argument.empty() && argument[0] != '-') {
            sizes.push_back(static_cast<std::uint32_t>(std::stoul(argument)));
        }
    }
    if (sizes.empty()) {
        sizes = {65'536, 1'000'000};
    }
    quarry::useOffscreenRendering();
    bench::TimedApplication<QApplication> app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir folder;
    if (!folder.isValid()) {
        fail("no temporary folder");
    }

    bool met = true;
    for (const std::uint32_t count : sizes) {
        const std::string file =
            folder.filePath(QString("scan-%1.quarrydoc").arg(count)).toStdString();
        if (!writeDocument(file, count)) {
            fail("could not write the document");
        }
        malloc_trim(0);
        const double aim = count <= 65'536 ? 16 : 50;
        Run run(app, count);
        const Listed listed = run.open(file);
        std::printf("%u hosts shown: %.0f MiB resident, %.0f MiB more than before the list; one "
                    "copy of the hosts: %.0f MiB; the bench's own sorter: %.0f MiB\n",
                    count, listed.shownMiB, listed.shownMiB - listed.beforeMiB, listed.oneCopyMiB,
                    listed.sorterMiB);
        std::printf("%-10s %-24s %14s %12s %8s %16s\n", "hosts", "step", "longest turn",
                    "shown after", "aim", "peak above");
        for (int round = 0; round < rounds; ++round) {
            using quarry::SortKey;
            const std::string name = quarry::sortKeyTitle(SortKey::name);
            const std::vector<Step> steps{
                run.sort(SortKey::name, "sort by " + name),
                run.sort(SortKey::vendor, "sort by " + quarry::sortKeyTitle(SortKey::vendor)),
                run.sort(SortKey::ip, "sort by " + quarry::sortKeyTitle(SortKey::ip)),
                run.sort(SortKey::name, "sort by " + name),
                run.sort(SortKey::name, "sort by " + name + " reversed"),
                run.type("7", "search keystroke"),
                run.type("\b", "its erasure"),
                run.sortAndDelete(SortKey::vendor, "a row deleted as it sorts"),
            };
            for (const Step& step : steps) {
                const bool under = step.longestTurn < aim;
                // Above the hosts: what the window held through the step besides them, whatever
                // earlier steps kept included.
                const double above = step.peakMiB - listed.shownMiB - listed.sorterMiB;
                const bool held = above <= listed.oneCopyMiB;
                met = met && under && held;
                std::printf("%-10u %-24s %11.1f ms %9.0f ms %5.0f ms %12.0f MiB%s%s\n", count,
                            step.name.c_str(), step.longestTurn, step.shownAfter, aim, above,
                            under ? "" : "  MISSED", held ? "" : "  OVER ONE COPY");
                std::fflush(stdout);
            }
        }
        quarry::FreedMemory::giveBack();
        std::printf("%u hosts after the steps: %.0f MiB resident\n", count,
                    bench::PeakMemory::residentMiB());
    }
    std::printf("%s\n", met ? "aims met" : "AIMS NOT MET");
    return met ? 0 : 1;
}
