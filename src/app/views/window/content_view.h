#pragma once

#include <QWidget>

#include <string>

namespace quarry {

class AppModel;
class ListArea;
class MenuCommands;
class ScanController;
class ScanProgressBar;
class SideColumn;

// The content of the main window, top to bottom: the top bar, the progress line, the middle row
// (sidebar, list area, inspector) and the status bar. It is built in one language: the window
// makes a new one when the language changes, so every text and every piece of local view state
// starts afresh.
class ContentView : public QWidget {
    Q_OBJECT

public:
    ContentView(AppModel& model, MenuCommands& commands, QWidget* parent = nullptr);

    // The window's subtitle: the imported list's file and target count, else "● " and the range
    // while scanning, else the range text.
    static std::string subtitle(const ScanController& scan);

    ListArea& listArea() const { return *m_listArea; }
    SideColumn& sidebar() const { return *m_sidebar; }
    SideColumn& inspector() const { return *m_inspector; }
    ScanProgressBar& progressBar() const { return *m_progress; }

    // The smallest size the window gives it; where its parts need more (the top bar in a long
    // language), they win, so that nothing in it ever overlaps.
    void setSmallestSize(QSize size);
    QSize minimumSizeHint() const override;

    static constexpr int sidebarWidth = 222;
    static constexpr int inspectorWidth = 300;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateProgress();

    AppModel& m_model;
    QSize m_smallestSize;
    ScanProgressBar* m_progress;
    SideColumn* m_sidebar;
    ListArea* m_listArea;
    SideColumn* m_inspector;
};

} // namespace quarry
