#pragma once

#include "app/model/run/imported_targets.h"
#include "app/model/stored/setting.h"
#include "core/model/persisted_store.h"
#include "core/model/rescan_interval.h"
#include "core/model/scan_profile.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace quarry {

// What the next run covers and how: the range or an imported target list, the profile, the
// automatic rescan's interval and the user's choices of them kept in the preferences. The
// controller reads them at each start and follows their changes. Main thread only.
class ScanSettings : public QObject {
    Q_OBJECT

public:
    // Why no address list could be built, in the current language.
    struct TargetError {
        std::string message;
    };
    using Targets = std::variant<std::vector<std::string>, TargetError>;

    // `scanning` tells whether a run is in progress: it keeps its profile until the next start.
    explicit ScanSettings(std::function<bool()> scanning, QObject* parent = nullptr);

    // --- Targets ---------------------------------------------------------------------------
    const std::string& rangeInput() const { return m_rangeInput; }
    void setRangeInput(std::string range);
    // A target list read from a file; while present, runs scan it instead of rangeInput.
    const std::optional<ImportedTargets>& importedTargets() const { return m_importedTargets; }
    void setImportedTargets(std::optional<ImportedTargets> targets);
    // Whether there is something to resolve: an imported list or a range that is not blank.
    bool hasTargets() const;
    // The addresses of the imported list, or of the range, or why the range gives none.
    Targets resolveTargets() const;

    // --- Profile and rescan interval ---------------------------------------------------------
    // The profile of the next run; a running one keeps the profile it started with.
    ScanProfile profile() const { return m_profile; }
    void setProfile(ScanProfile profile);
    RescanInterval rescanInterval() const { return m_rescanInterval; }
    // Also when unchanged, rescanIntervalApplied follows: the controller arms its rescan again.
    void setRescanInterval(RescanInterval interval);

    // --- Preferences -----------------------------------------------------------------------
    // The user's choices the scan follows, where the preferences store keeps them.
    static constexpr auto profileSetting = wordSetting("quarrymap.profile", ScanProfile::standard);
    static constexpr auto rescanSetting = wordSetting("quarrymap.rescan", RescanInterval::off);
    // Follows the choices `store` holds now and writes them there from now on.
    void usePreferences(std::shared_ptr<PreferencesStore> store);
    // The user's choice of profile, which the profile controls show; profile() is the one of
    // the current or next run, which a running scan and its automatic rescans keep until the
    // next start copies this one.
    ScanProfile defaultProfile() const { return m_defaultProfile; }
    // Each stores the choice, also when unchanged, and follows it; the profile becomes the next
    // run's unless a scan is running. setProfile and setRescanInterval follow a value without
    // storing it.
    void chooseProfile(ScanProfile profile);
    void chooseRescanInterval(RescanInterval interval);

signals:
    void rangeInputChanged();
    void importedTargetsChanged();
    // The range or the imported list changed, after the change's own signal.
    void targetsChanged();
    void profileChanged();
    void defaultProfileChanged();
    void rescanIntervalChanged();
    // At every setRescanInterval, changed or not, after rescanIntervalChanged.
    void rescanIntervalApplied();

private:
    std::function<bool()> m_scanning;
    std::string m_rangeInput;
    std::optional<ImportedTargets> m_importedTargets;
    ScanProfile m_profile = ScanProfile::standard;
    RescanInterval m_rescanInterval = RescanInterval::off;
    ScanProfile m_defaultProfile = profileSetting.fallback;
    std::shared_ptr<PreferencesStore> m_preferences;
};

} // namespace quarry
