#pragma once

#include <QWidget>

#include <optional>

namespace quarry {

class AppModel;
class PreferencesView;

// The settings window: the preferences in a top-level window of its own. It has no parent
// window, so the main window's sheets, which are modal to the main window only, leave it
// usable (the language can change while one is open). Its title follows the language, and
// Escape or Ctrl+W closes it, also where no window manager draws a close button.
class PreferencesWindow : public QWidget {
    Q_OBJECT

public:
    explicit PreferencesWindow(AppModel& model);

    PreferencesView& view() const { return *m_view; }

    // Shows the window in front and asks for it to be active; once it is, the control that has
    // the keys (the first, on opening) takes them for `reason`, so that its ring shows when the
    // window was opened from the keyboard.
    void present(Qt::FocusReason reason);

protected:
    bool event(QEvent* event) override;

private:
    void retranslate();

    PreferencesView* m_view;
    std::optional<Qt::FocusReason> m_focusOnActivation;
};

} // namespace quarry
