#pragma once

#include "app/model/device/host_actions.h"
#include "app/views/host_operation.h"
#include "core/model/rescan_interval.h"
#include "core/model/scan_profile.h"

#include <QKeySequence>
#include <QObject>

#include <map>
#include <vector>

class QAction;
class QActionGroup;
class QKeyEvent;
class QMenu;
class QMenuBar;
class QWidget;

namespace quarry {

class AppModel;

// The menu bar's commands: one QAction per command, each shortcut bound once, enabled states,
// titles and check marks kept in step with the model at all times (a disabled action ignores
// its shortcut), every title rebuilt when the language changes. Buttons elsewhere that do what a
// command does trigger its action.
//
// Linux places the commands a macOS application menu holds where its users look: About and
// Check for Updates under Help, Preferences under Edit, Quit under File.
//
// A command key typed in one of the window's text fields goes to its command, not to the field
// (Qt lets a line edit claim keys such as Ctrl+E, "end of line"), except the keys the field
// needs to edit its text: copy, cut, paste, undo, redo, select all and deleting a word. Before
// a command runs, from a key or from an opened menu, a half-typed range is committed.
//
// Every menu title and item has an Alt letter (MenuMnemonics). Alt with a key types nothing
// into a text field of the application: it opens a menu or does nothing.
class MenuCommands : public QObject {
    Q_OBJECT

public:
    enum class Command {
        // File
        scan,
        stop,
        open,
        save,
        compare,
        clearComparison,
        importTargets,
        exportScan,
        quit,
        // Edit
        copyAddress,
        selectAll,
        find,
        preferences,
        // Device
        nameDevice,
        refresh,
        scanPorts,
        wakeOnLAN,
        removeFromList,
        // View
        toggleSidebar,
        toggleInspector,
        showUnresponsive,
        // Help
        help,
        shortcuts,
        checkForUpdates,
        about,
    };

    // `window` owns the actions; the window-wide shortcuts act while it has the focus.
    MenuCommands(AppModel& model, QWidget* window);

    // Fills `bar` with the File, Edit, Device, View and Help menus; F10 opens the first.
    void install(QMenuBar& bar);

    QAction& action(Command command) const;
    QAction& connectAction(HostActions::Connection connection) const;
    QAction& profileAction(ScanProfile profile) const;
    QAction& rescanAction(RescanInterval interval) const;
    QMenu& connectMenu() const { return *m_connectMenu; }
    const std::vector<QMenu*>& menus() const { return m_menus; }

signals:
    // "Preferences…" was chosen: the window shows the preferences window, its first control
    // focused for `reason` (ShortcutFocusReason when chosen from the keyboard, so that its
    // ring shows).
    void preferencesRequested(Qt::FocusReason reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether a key typed in a text field of the window goes to a command (true: `key` is
    // ignored by the field) or stays with the field.
    bool routeFieldKey(QKeyEvent& key);
    bool isCommandKey(const QKeyEvent& key) const;
    // Whether `key` is Alt with a key that would type a character.
    static bool isAltChord(const QKeyEvent& key);
    QAction* make(Command command, const QKeySequence& shortcut = {});
    void makeActions(QWidget* window);
    void connectModel();
    void retranslate();
    // Gives every menu title and item without an Alt letter one of its own.
    void markMnemonics();
    // What the menus read of the host list.
    struct HostFacts {
        bool listed = false;
        bool inspecting = false;
        HostOperationFacts selection;
        friend bool operator==(const HostFacts&, const HostFacts&) = default;
    };
    void refresh();
    bool isScanning() const;
    HostFacts hostFacts() const;

    AppModel& m_model;
    QWidget* m_window;
    // Whether the last input was a key (else a pointer's button).
    bool m_keysLast = false;
    std::map<Command, QAction*> m_actions;
    std::map<HostActions::Connection, QAction*> m_connectActions;
    std::map<ScanProfile, QAction*> m_profileActions;
    std::map<RescanInterval, QAction*> m_rescanActions;
    QActionGroup* m_rescanGroup = nullptr;
    std::vector<QMenu*> m_menus;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_editMenu = nullptr;
    QMenu* m_deviceMenu = nullptr;
    QMenu* m_viewMenu = nullptr;
    QMenu* m_helpMenu = nullptr;
    QMenu* m_connectMenu = nullptr;
    QMenu* m_profileMenu = nullptr;
    QMenu* m_rescanMenu = nullptr;
    // As of the last refresh.
    struct {
        bool scanning = false;
        HostFacts hosts;
    } m_shown;
};

} // namespace quarry
