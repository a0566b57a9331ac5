// The real file dialogs of the window, as the window's thread lives them: the main window, shown
// on the offscreen platform over a saved scan of named hosts, with the program's own Qt file
// dialogs (widget-based, kept hidden between uses); no network.
//
//   window_dialog_bench              65,536 named hosts (a MAC, a name, one of five vendors, a
//                                    latency, two open ports on one host in seven)
//   --hosts N                        N such hosts instead
//   --rounds R                       each step R times (4)
//
// Each round, as a user at the keyboard: Open… from the File menu's action, the path of a saved
// scan typed into the dialog's name field and Return; Open… again and Escape; Save Scan… from its
// action, a new path typed and Return; Save Scan… again and Escape. For each, the longest wait of
// an event that another thread posts to the main thread every 2 ms (the longest the window could
// not paint): from the action until the dialog shows, and from the key until its outcome shows and
// for 300 ms after; and the key's own turn, the close and what the command does at once, as the
// wait of an event posted just before the key. The outcome is checked before a figure counts: the
// scan opened listed whole, the file saved read back whole, nothing changed after Escape. The first
// use of each dialog (it is made then) is told apart from the later ones (the kept dialog). The
// name field's completions, shown while the path is typed, get the keys as they would from a
// keyboard, and must be gone once the dialog has closed. Aim:
// every close, Return or Escape, and all that follows it until its outcome shows, under 16 ms (a
// frame at 60 Hz); exit 1 when one is missed, or when a dialog or an outcome never shows.
#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/documents.h"
#include "app/model/window/snapshot_saver.h"
#include "app/views/appearance.h"
#include "app/views/desktop/desktop_platform.h"
#include "app/views/device_table/device_list.h"
#include "app/views/device_table/device_table_model.h"
#include "app/views/offscreen/offscreen_rendering.h"
#include "app/views/window/content_view.h"
#include "app/views/window/list_area.h"
#include "app/views/window/main_window.h"
#include "app/views/window/menu_commands.h"
#include "core/model/json_preferences_store.h"
#include "core/report/snapshot_io.h"
#include "support/bench_bonjour.h"
#include "support/bench_hosts.h"
#include "support/timed_application.h"
#include "support/turn_probe.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using namespace std::chrono_literals;

constexpr double kAimMs = 16;

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "window_dialog_bench: %s\n", why.c_str());
    std::exit(1);
}

// Runs the event loop until `done` holds; ten minutes without it end the bench.
void waitFor(const std::string& what, const std::function<bool()>& done) {
    const auto deadline = Clock::now() + 600s;
    while (!done()) {
        if (Clock::now() > deadline) {
            fail(what + ": not shown after 600 s");
        }
        bench::pause(2ms);
    }
}

// `name` on the first host tells each round's document from the others.
quarry::ScanSnapshot document(std::uint32_t hosts, const std::string& name) {
    quarry::ScanSnapshot snapshot;
    snapshot.createdAt = std::chrono::sys_seconds(std::chrono::seconds(1'790'000'000));
    snapshot.rangeInput = "10.0.0.0/8";
    snapshot.hosts.reserve(hosts);
    for (std::uint32_t i = 0; i < hosts; ++i) {
        snapshot.hosts.push_back(bench::vendoredHost(i));
    }
    snapshot.hosts.front().hostname = name;
    return snapshot;
}

void write(const std::filesystem::path& file, const quarry::ScanSnapshot& snapshot) {
    const auto bytes = quarry::SnapshotIO::encode(snapshot);
    if (!bytes || !(std::ofstream(file, std::ios::binary) << *bytes)) {
        fail("could not write " + file.string());
    }
}

std::optional<quarry::ScanSnapshot> read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    auto decoded = quarry::SnapshotIO::decode(bytes.str());
    if (!decoded) {
        return std::nullopt;
    }
    return std::move(*decoded);
}

std::size_t filesIn(const std::filesystem::path& folder) {
    const std::filesystem::directory_iterator entries(folder);
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

// A key as the keyboard gives it: to the popup that has the keys (the name field's completions)
// or else to the focused widget, through the application so that filters see it.
void press(int key, const QString& text = {}) {
    QWidget* to = QApplication::activePopupWidget();
    if (!to) {
        to = QApplication::focusWidget();
    }
    if (!to) {
        fail("no widget has the keys");
    }
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(to, &up);
}

// The next file dialog that shows, answered as a user at the keyboard: once it shows, the turns
// that showing it took are noted, `typed` replaces what its name field holds, and after a pause
// `key` is pressed, the probe restarted just before. The dialog runs its own event loop inside
// the action that showed it, so this runs from a timer in that loop.
class DialogHand {
public:
    struct Answer {
        QPointer<QFileDialog> dialog;
        double shownTurn = 0;
        bool pressed = false;
        // The key's own turn: from the key until the window's loop runs again.
        std::optional<double> closeTurn;
    };

    explicit DialogHand(bench::TurnProbe& probe) : m_probe(probe) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { answerShownDialog(); });
    }

    void answerNext(QString typed, int key) {
        m_typed = std::move(typed);
        m_key = key;
        m_answer = {};
        m_poll.start(2);
    }

    const Answer& answer() const { return m_answer; }

private:
    void answerShownDialog() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            return;
        }
        m_poll.stop();
        m_answer.dialog = dialog;
        bench::pause(300ms);
        const auto shown = m_probe.longest();
        if (!shown) {
            fail("showing the dialog: the probe saw no turn");
        }
        m_answer.shownTurn = *shown;
        auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (!field) {
            fail("the dialog has no name field");
        }
        waitFor("the dialog's name field focused", [&] { return field->hasFocus(); });
        if (!m_typed.isEmpty()) {
            field->selectAll();
            for (const QChar c : m_typed) {
                press(c.toUpper().unicode(), QString(c));
            }
            if (field->text() != m_typed) {
                fail("typing the path gave \"" + field->text().toStdString() + "\"");
            }
        }
        // What typing started (completions, the folder's listing) is not the key's.
        bench::pause(300ms);
        m_probe.restart();
        // Posted before the key, handled once the key's turn has ended: its wait is that turn.
        const auto pressedAt = Clock::now();
        QMetaObject::invokeMethod(
            &m_context,
            [this, pressedAt, dialog = QPointer<QFileDialog>(dialog)] {
                if (dialog && dialog->isVisible()) {
                    fail("the key's turn ended with the dialog still shown");
                }
                m_answer.closeTurn = bench::milliseconds(Clock::now() - pressedAt);
            },
            Qt::QueuedConnection);
        press(m_key);
        m_answer.pressed = true;
    }

    bench::TurnProbe& m_probe;
    QObject m_context;
    QTimer m_poll;
    QString m_typed;
    int m_key = 0;
    Answer m_answer;
};

// A step's figures: the turns of showing the dialog and of the key, each use kept apart.
struct Use {
    bool newDialog = false;
    double shownTurn = 0;
    double closeTurn = 0;
    double keyTurn = 0;
};

std::string figures(const std::vector<double>& each) {
    std::string text;
    for (const double ms : each) {
        char one[32];
        std::snprintf(one, sizeof one, "%s%.1f", text.empty() ? "" : " / ", ms);
        text += one;
    }
    return text.empty() ? "-" : text;
}

} // namespace

int main(int argc, char** argv) {
    const std::string hostsFlag = bench::stringFlag(argc, argv, "--hosts");
    const auto hosts =
        static_cast<std::uint32_t>(hostsFlag.empty() ? 65'536 : std::stoul(hostsFlag));
    const int rounds = bench::intFlag(argc, argv, "--rounds", 4);
    if (hosts < 2 || rounds < 2) {
        fail("at least two hosts and two rounds (the first use and a later one)");
    }

    // The dialogs start at home and Qt keeps their state under the user's configuration: both
    // go to the bench's own folder.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        fail("no temporary folder");
    }
    qputenv("HOME", folder.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (folder.path() + "/config").toUtf8());

    quarry::useOffscreenRendering();
    bench::TimedApplication<QApplication> app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    quarry::applyAppearance(app);

    auto preferences = std::make_shared<quarry::JsonPreferencesStore>(
        std::filesystem::path(folder.path().toStdString()) / "quarrymap" / "preferences.json");
    preferences->writeInBackground();
    auto parts = quarry::AppModel::headlessParts();
    parts.desktop.fileDialogs = quarry::desktopPlatform().fileDialogs;
    quarry::AppModel model(preferences, false, std::move(parts));
    auto& scan = model.scan();
    quarry::MainWindow window(model);
    window.resize(quarry::MainWindow::defaultSize);
    window.show();
    window.activateWindow();
    waitFor("the window active", [&] { return QApplication::activeWindow() == &window; });
    const quarry::DeviceTableModel& table =
        qobject_cast<quarry::DeviceList*>(&window.content().listArea().deviceList())->tableModel();

    const std::filesystem::path root = folder.path().toStdString();
    const auto documentName = [](int round) { return "round-" + std::to_string(round); };
    for (int round = 0; round < rounds; ++round) {
        write(root / (documentName(round) + ".quarrydoc"), document(hosts, documentName(round)));
    }

    bench::TurnProbe probe(2ms);
    DialogHand hand(probe);
    QAction& open = window.commands().action(quarry::MenuCommands::Command::open);
    QAction& save = window.commands().action(quarry::MenuCommands::Command::save);
    const auto settled = [&] {
        if (model.presentation().alert()) {
            fail("an alert: " + model.presentation().alert()->message);
        }
        return !QApplication::activeModalWidget() && model.documents().fileReadersIdle() &&
               !model.documents().openingFile() && model.documents().saver().idle();
    };
    // Listed whole, its first host under the round's name in the model and in the list's rows.
    const auto listsDocument = [&](const std::string& name) {
        const auto& all = scan.hosts().all();
        if (all.size() != hosts || static_cast<std::size_t>(table.rowCount()) != hosts) {
            return false;
        }
        const auto first = std::find_if(
            all.begin(), all.end(), [](const quarry::Host& host) { return host.ip == "10.0.0.0"; });
        return first != all.end() && first->hostname == name &&
               std::find(table.shownIds().begin(), table.shownIds().end(), first->id) !=
                   table.shownIds().end();
    };

    std::map<std::string, std::vector<Use>> uses;
    std::set<QFileDialog*> seen;
    const std::vector<std::string> steps = {"Open: a scan's path, Return", "Open: Escape",
                                            "Save Scan: a new path, Return", "Save Scan: Escape"};
    // One use of a dialog: `command` from the event loop, as the menu or its key gives it, the
    // dialog answered, then `done` awaited.
    const auto step = [&](const std::string& name, QAction& command, const QString& typed, int key,
                          const std::function<bool()>& done) {
        if (!command.isEnabled()) {
            fail(name + ": the command is disabled");
        }
        bench::pause(100ms);
        hand.answerNext(typed, key);
        probe.restart();
        QTimer::singleShot(0, &window, [&command] { command.trigger(); });
        waitFor(name, [&] { return hand.answer().closeTurn && settled() && done(); });
        bench::pause(300ms);
        if (!done()) {
            fail(name + ": undone after it showed");
        }
        const auto longest = probe.longest();
        if (!longest) {
            fail(name + ": the probe saw no turn");
        }
        // The name field's completions go with the dialog: left on screen they would hold the
        // keys over the window.
        if (QApplication::activePopupWidget()) {
            fail(name + ": the name field's completions stayed shown after the dialog closed");
        }
        QFileDialog* dialog = hand.answer().dialog.data();
        uses[name].push_back({seen.insert(dialog).second, hand.answer().shownTurn,
                              *hand.answer().closeTurn, *longest});
    };

    for (int round = 0; round < rounds; ++round) {
        const std::string name = documentName(round);
        const auto opened = root / (name + ".quarrydoc");
        step(steps[0], open, QString::fromStdString(opened.string()), Qt::Key_Return,
             [&] { return listsDocument(name); });
        step(steps[1], open, {}, Qt::Key_Escape, [&] { return listsDocument(name); });

        const auto saved = root / ("saved-" + std::to_string(round) + ".quarrydoc");
        step(steps[2], save, QString::fromStdString(saved.string()), Qt::Key_Return,
             [&] { return std::filesystem::exists(saved); });
        const auto written = read(saved);
        if (!written || written->hosts.size() != hosts) {
            fail("the saved scan " + saved.string() + " does not hold the hosts listed");
        }
        const auto files = filesIn(root);
        step(steps[3], save, {}, Qt::Key_Escape,
             [&] { return listsDocument(name) && filesIn(root) == files; });
    }

    std::printf("the real window and its Qt file dialogs, offscreen: %u named hosts, %d rounds\n",
                hosts, rounds);
    std::printf("%-31s %-6s %-22s %-22s %-22s %s\n", "step", "dialog", "turn: shown (ms)",
                "the close's own (ms)", "key until done (ms)", "aim");
    bool met = true;
    for (const std::string& name : steps) {
        for (const bool newDialog : {true, false}) {
            std::vector<double> shown;
            std::vector<double> closed;
            std::vector<double> keyed;
            for (const Use& use : uses[name]) {
                if (use.newDialog == newDialog) {
                    shown.push_back(use.shownTurn);
                    closed.push_back(use.closeTurn);
                    keyed.push_back(use.keyTurn);
                }
            }
            if (keyed.empty()) {
                continue;
            }
            const bool under = *std::max_element(closed.begin(), closed.end()) < kAimMs &&
                               *std::max_element(keyed.begin(), keyed.end()) < kAimMs;
            met = met && under;
            std::printf("%-31s %-6s %-22s %-22s %-22s under %.0f ms%s\n", name.c_str(),
                        newDialog ? "new" : "kept", figures(shown).c_str(), figures(closed).c_str(),
                        figures(keyed).c_str(), kAimMs, under ? "" : "  MISSED");
        }
    }
    std::printf("%s\n", met ? "aim met" : "AIM NOT MET");
    std::fflush(stdout);
    // Ends as the program ends, which lets its kept dialogs go while the window still stands.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    QApplication::exec();
    return met ? 0 : 1;
}
