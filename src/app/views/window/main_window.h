#pragma once

#include <QMainWindow>
#include <QPointer>

#include <string>

namespace quarry {

class AppModel;
class ContentView;
class MenuCommands;
class PreferencesWindow;
class ScanController;
class SheetPresenter;

// The main window: the menu bar, the content, the sheets and the alert, the title, and the
// preferences window. A change of language rebuilds the content on the next turn of the event
// loop. When the selection stops being one host, the inspector's live ping stops.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(AppModel& model, QWidget* parent = nullptr);
    // The preferences window goes with it.
    ~MainWindow() override;

    // "Quarrymap — " and the subtitle, or "Quarrymap" alone when the subtitle is empty: Linux
    // title bars have no subtitle line.
    static QString titleFor(const ScanController& scan);

    static constexpr QSize defaultSize{1340, 780};
    // The smallest the whole window gets, its menu bar included: a window manager that ignores
    // the window's own minimum (or none at all) may give it exactly this, and the window must
    // then keep it through every rebuild of its content.
    static constexpr QSize smallestSize{960, 560};

    ContentView& content() const { return *m_content; }
    MenuCommands& commands() const { return *m_commands; }
    SheetPresenter& sheets() const { return *m_sheets; }
    // The preferences window while it is open, else null.
    PreferencesWindow* preferencesWindow() const;

protected:
    // A save being written is finished first: the window closes once it is saved, and stays
    // when it fails. A quit asks the window to close, so it waits the same way.
    void closeEvent(QCloseEvent* event) override;

private:
    void rebuildContent();
    void updateTitle();
    void showPreferences(Qt::FocusReason reason);
    void makeStopReadingKey();

    AppModel& m_model;
    MenuCommands* m_commands;
    SheetPresenter* m_sheets;
    ContentView* m_content = nullptr;
    QPointer<PreferencesWindow> m_preferences;
};

} // namespace quarry
