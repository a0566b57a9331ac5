#pragma once

#include "app/model/stored/setting.h"
#include "core/model/persisted_store.h"
#include "core/model/preferences_notice.h"
#include "core/model/uuid.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace quarry {

class PreferencesStore;

// The sheets and popovers the window opens when their flag is set and clears when the user
// closes them.
enum class Presentation {
    about,
    updater,
    help,
    shortcuts,
    exportSheet,
    portScan,
    subnetCalculator, // popover of the top bar
    warnings,         // popover of the status bar
    diff,             // popover of the status bar
};

// An alert the window shows with its title, its message and one "OK" button, and clears when
// the user dismisses it.
struct Alert {
    Uuid id = Uuid::random();
    std::string title;
    std::string message;
};

// What the window shows around the device list: its panels, the sheets and popovers open, the
// alert, and the requests for the focus that views carry out. Failures of the preferences file
// become alerts here, one at a time. Main thread only.
class WindowPresentation : public QObject {
    Q_OBJECT

public:
    static constexpr auto sidebarSetting = booleanSetting("quarrymap.sidebar", true);
    static constexpr auto inspectorSetting = booleanSetting("quarrymap.inspector", true);

    // Reads the panels' preferences and from now on hears the store's failures.
    explicit WindowPresentation(std::shared_ptr<PreferencesStore> defaults,
                                QObject* parent = nullptr);
    ~WindowPresentation() override;

    bool showSidebar() const { return m_showSidebar; }
    // Stores the preference also when unchanged.
    void setShowSidebar(bool shown);
    bool showInspector() const { return m_showInspector; }
    void setShowInspector(bool shown);
    void toggleInspector();

    bool isPresented(Presentation which) const;
    void setPresented(Presentation which, bool presented);

    const std::optional<SavedRange>& renamingRange() const { return m_renamingRange; }
    void setRenamingRange(std::optional<SavedRange> range);

    const std::optional<Alert>& alert() const { return m_alert; }
    void setAlert(std::optional<Alert> alert);
    // A fresh alert.
    void showAlert(std::string title, std::string message);

    // Each call asks the search field, or the inspector's label field, to take the focus.
    std::int64_t searchFocusRequest() const { return m_searchFocusRequest; }
    void requestSearchFocus();
    std::int64_t labelFocusRequest() const { return m_labelFocusRequest; }
    void requestLabelFocus();
    // Asks the device list to take the keys back on the row of `host` (a name given in the
    // inspector has been stored or dropped).
    void requestListFocus(const Uuid& host);
    // Asks the range field to hand over a half-typed range, as Return or leaving it would, so
    // that a command reading the range sees what was typed. Commands call it first.
    void commitRangeEdit();

signals:
    void showSidebarChanged();
    void showInspectorChanged();
    void presentationChanged(quarry::Presentation which);
    void renamingRangeChanged();
    void alertChanged();
    void searchFocusRequested();
    void labelFocusRequested();
    void listFocusRequested(const quarry::Uuid& host);
    void rangeEditCommitRequested();

private:
    void listenToPreferenceFailures();
    void showPreferencesNotice(const PreferencesNotice& notice);

    std::shared_ptr<PreferencesStore> m_defaults;
    bool m_showSidebar = sidebarSetting.fallback;
    bool m_showInspector = inspectorSetting.fallback;
    std::set<Presentation> m_presented;
    std::optional<SavedRange> m_renamingRange;
    std::optional<Alert> m_alert;
    std::deque<PreferencesNotice> m_waitingNotices; // while another alert is up
    std::int64_t m_searchFocusRequest = 0;
    std::int64_t m_labelFocusRequest = 0;
};

} // namespace quarry
