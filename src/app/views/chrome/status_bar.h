#pragma once

#include <QTimer>

#include "app/views/controls/layout_boundary.h"

#include <chrono>
#include <functional>

namespace quarry {

class AppModel;
class ComparisonPopover;
class DiffChip;
class DisplayRefresh;
class Spinner;
class PlainLabel;
class PlainButton;
class WarningsPopover;

// The 24 px strip along the bottom of the window: a spinner and the status line, the countdown
// to the next automatic rescan, the comparison and warnings chips with their popovers, the
// counts, and the update notice, guide, shortcuts and About buttons. Buttons only raise the
// model's presentation flags. Its texts change while a run goes on, so its row is laid out on
// its own, apart from the window.
class StatusBar : public LayoutBoundary {
    Q_OBJECT
public:
    using Now = std::function<std::chrono::system_clock::time_point()>;

    // `now` tells the countdown what time it is (the system's clock by default).
    explicit StatusBar(AppModel& model, Now now = {}, QWidget* parent = nullptr);

    // The parts, for tests.
    Spinner* spinner() const { return m_spinner; }
    PlainLabel* statusLabel() const { return m_status; }
    PlainLabel* countdownLabel() const { return m_countdown; }
    DiffChip* diffChip() const { return m_diffChip; }
    PlainButton* warningsChip() const { return m_warningsChip; }
    PlainLabel* summaryLabel() const { return m_summary; }
    PlainButton* updateButton() const { return m_update; }
    PlainButton* helpButton() const { return m_help; }
    PlainButton* shortcutsButton() const { return m_shortcuts; }
    PlainButton* versionButton() const { return m_version; }
    ComparisonPopover* comparisonPopover() const { return m_comparison; }
    WarningsPopover* warningsPopover() const { return m_warningsPopover; }

    // Brings every part up to date at once (changes are otherwise gathered and shown at the
    // next frame).
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refreshStatus();
    void refreshCountdown();
    void refreshChips();
    void refreshUpdate();

    AppModel& m_model;
    Now m_now;
    Spinner* m_spinner;
    PlainLabel* m_status;
    PlainLabel* m_countdown;
    DiffChip* m_diffChip;
    QWidget* m_diffDivider;
    PlainButton* m_warningsChip;
    QWidget* m_warningsDivider;
    PlainLabel* m_summary;
    PlainButton* m_update;
    PlainButton* m_help;
    PlainButton* m_shortcuts;
    PlainButton* m_version;
    ComparisonPopover* m_comparison;
    WarningsPopover* m_warningsPopover;
    QTimer m_countdownTick;
    DisplayRefresh* m_refreshLater;
};

} // namespace quarry
