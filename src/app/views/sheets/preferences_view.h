#pragma once

#include <QWidget>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;

namespace quarry {

class AppModel;

// The content of the settings window, 440 wide and at least 460 high (taller when its content
// needs more at that width): the default profile (with its description) and
// the automatic rescan, the language and the three display toggles, the launch-time update
// check with "Check Now…", and the privacy statement. Every control writes its model property,
// which stores it at once; the controls follow changes made elsewhere (the View menu, the update
// sheet), and a change of language redraws the window in the new one, the keys staying on the
// control that had them. Each control shows the ring of the keyboard focus.
class PreferencesView : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize minimumFrame{440, 460};

    explicit PreferencesView(AppModel& model, QWidget* parent = nullptr);

    // For tests.
    QComboBox* profilePicker() const { return m_profile; }
    QComboBox* rescanPicker() const { return m_rescan; }
    QComboBox* languagePicker() const { return m_language; }
    QCheckBox* deadHostsBox() const { return m_deadHosts; }
    QCheckBox* sidebarBox() const { return m_sidebar; }
    QCheckBox* inspectorBox() const { return m_inspector; }
    QCheckBox* launchCheckBox() const { return m_launchCheck; }
    QLabel* profileDescription() const { return m_description; }
    // The controls the keyboard reaches, in Tab order.
    std::vector<QWidget*> controls() const;

private:
    void rebuild();
    QWidget* makeContent();
    void sync();
    void fitHeight();

    AppModel& m_model;
    QWidget* m_content = nullptr;
    QComboBox* m_profile = nullptr;
    QComboBox* m_rescan = nullptr;
    QComboBox* m_language = nullptr;
    QCheckBox* m_deadHosts = nullptr;
    QCheckBox* m_sidebar = nullptr;
    QCheckBox* m_inspector = nullptr;
    QCheckBox* m_launchCheck = nullptr;
    QWidget* m_checkNow = nullptr;
    QLabel* m_description = nullptr;
};

} // namespace quarry
