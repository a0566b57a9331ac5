#pragma once

#include <QWidget>

#include <functional>

#include "app/updater/updater_state.h"

class QCheckBox;
class QHBoxLayout;
class QVBoxLayout;

namespace quarry {

class AppModel;
class AppEmblem;
class SheetKeys;

// The self-updater's sheet: the installed version, what the updater is doing or found (with the
// release notes of a newer version and the download progress), the launch-check setting, and
// the buttons of the current state. 480 points wide; it follows the updater's state and keeps
// none of its own. While a download or an installation runs, nothing dismisses it.
class UpdateSheet : public QWidget {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 480;

    UpdateSheet(AppModel& model, std::function<void()> close, QWidget* parent = nullptr);

    // Shows `state`: the updater's own at construction and at every change. Public so that a
    // picture can show any state.
    void render(const UpdaterState& state);
    const UpdaterState& shownState() const { return m_shown; }

    // "85%": the fraction as a whole percentage, halves away from zero, not clamped.
    static QString percentText(double fraction);

    // For tests.
    QCheckBox* autoCheckBox() const { return m_autoCheck; }
    AppEmblem* emblem() const { return m_emblem; }
    QWidget* statusArea() const { return m_status; }
    QWidget* buttonArea() const { return m_buttons; }

private:
    QWidget* makeHeader();
    QWidget* makeStatus(const UpdaterState& state);
    QWidget* makeButtons(const UpdaterState& state);
    void replace(QWidget*& current, QWidget* fresh, QVBoxLayout* layout);
    void closeSheet();
    void checkAgain();
    void install();
    void openReleasePage();

    AppModel& m_model;
    std::function<void()> m_close;
    UpdaterState m_shown;
    QVBoxLayout* m_stack = nullptr;
    QHBoxLayout* m_bottom = nullptr;
    QHBoxLayout* m_wrapped = nullptr;
    QWidget* m_wrappedRow = nullptr;
    AppEmblem* m_emblem = nullptr;
    QWidget* m_status = nullptr;
    QWidget* m_buttons = nullptr;
    QCheckBox* m_autoCheck = nullptr;
    SheetKeys* m_keys = nullptr;
};

} // namespace quarry
