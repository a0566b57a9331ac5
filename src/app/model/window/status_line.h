#pragma once

#include "app/platform/timer_factory.h"

#include <QObject>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quarry {

class ScanController;

// The status bar's line: a transient message when one is flashed, else a quit waiting for the
// preferences, else a file being read, else preferences waiting for their lock, else the scan's
// error, else what the run is doing, in the current language; and whether the progress bar can
// show a fraction. Main thread only.
class StatusLine : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds flashDuration{3000};

    // A saved scan, a target list or a baseline being read, a scan being saved, an export being
    // saved, or an export being made for the clipboard (no file), which the line names; the last
    // three also as the window waits for them to quit.
    struct FileRead {
        enum class Kind {
            opening,
            importing,
            comparing,
            saving,
            savingBeforeQuit,
            exporting,
            exportingBeforeQuit,
            copyingExport,
            copyingExportBeforeQuit
        };
        Kind kind;
        std::filesystem::path file;
    };

    StatusLine(const ScanController& scan, std::shared_ptr<TimerFactory> timers,
               QObject* parent = nullptr);
    ~StatusLine() override;

    // The transient message when one is shown, else a quit waiting for the preferences, else
    // the file being read, else the target error, else what the run is doing, in the current
    // language.
    std::string statusMessage() const;
    // The progress bar cannot show a fraction: name resolution, ports, banners, a port scan,
    // or a file being read.
    bool isIndeterminate() const;
    // A run or a file being read: the progress bar and the status line's spinner show.
    bool isBusy() const;
    const std::optional<std::string>& statusFlash() const { return m_statusFlash; }
    // Shows `message` in the status line for `duration`; a newer message replaces it and gets
    // its own full time. `isError` changes nothing shown.
    void flash(std::string message, bool isError = false,
               std::chrono::milliseconds duration = flashDuration);

    // The file read that the line names, if any; told at every change of a read.
    void setFileRead(std::optional<FileRead> read);
    // Whether a change of the preferences waits for another program to release their lock; the
    // line says so while no file is read.
    void setPreferencesWaiting(bool waiting);
    bool preferencesWaiting() const { return m_preferencesWaiting; }
    // Whether a quit waits for changes of the preferences to be written; the line says so, and
    // why when their lock is held, before any file read.
    void setQuitWaitsForPreferences(bool waiting);
    // The language changed: the line reads anew.
    void reword();

signals:
    void statusFlashChanged();
    void statusMessageChanged();
    void isIndeterminateChanged();

private:
    void connectSources();
    void setStatusFlash(std::optional<std::string> message);
    std::string fileReadText() const;
    std::string runStateText() const;

    const ScanController& m_scan;
    std::shared_ptr<TimerFactory> m_timers;
    std::optional<std::string> m_statusFlash;
    std::unique_ptr<TimerHandle> m_flashTimer;
    std::optional<FileRead> m_fileRead;
    bool m_preferencesWaiting = false;
    bool m_quitWaitsForPreferences = false;
};

} // namespace quarry
