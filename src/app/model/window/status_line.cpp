#include "app/model/window/status_line.h"

#include "app/model/run/scan_controller.h"
#include "app/model/text/format.h"
#include "core/text/count_text.h"
#include "core/text/shown_file_name.h"

#include <array>
#include <charconv>
#include <cmath>

namespace quarry {

namespace {

constexpr std::string_view separator = " \u00B7 ";

std::string progressText(ScanPhase phase, int scanned, int total) {
    return label(phase) + std::string(separator) + std::to_string(scanned) + "/" +
           std::to_string(total);
}

// " in 4.2 s", " en 1:05"; nothing without a duration.
std::string durationText(std::optional<double> seconds) {
    if (!seconds || !std::isfinite(*seconds)) {
        return {};
    }
    return L(" en ", " in ") + Format::duration(*seconds);
}

} // namespace

StatusLine::StatusLine(const ScanController& scan, std::shared_ptr<TimerFactory> timers,
                       QObject* parent)
    : QObject(parent), m_scan(scan), m_timers(std::move(timers)) {
    connectSources();
}

StatusLine::~StatusLine() = default;

std::string StatusLine::statusMessage() const {
    if (m_statusFlash) {
        return *m_statusFlash;
    }
    if (m_quitWaitsForPreferences) {
        return m_preferencesWaiting
                   ? L("Préférences pas encore enregistrées\u00A0: un autre programme les "
                       "verrouille. Quittez à nouveau pour partir sans elles.",
                       "Preferences not saved yet: another program holds their lock. Quit "
                       "again to leave without them.")
                   : L("Enregistrement des préférences avant de quitter…",
                       "Saving the preferences before quitting…");
    }
    if (m_fileRead) {
        return fileReadText();
    }
    if (m_preferencesWaiting) {
        return L("Préférences pas encore enregistrées\u00A0: un autre programme les verrouille.",
                 "Preferences not saved yet: another program holds their lock.");
    }
    if (const auto& error = m_scan.progress().lastError()) {
        return *error;
    }
    return runStateText();
}

std::string StatusLine::fileReadText() const {
    const std::string name = shownFileName(m_fileRead->file);
    switch (m_fileRead->kind) {
    case FileRead::Kind::opening:
        return L("Ouverture de «\u00A0" + name + "\u00A0»…", "Opening “" + name + "”…");
    case FileRead::Kind::importing:
        return L("Import de «\u00A0" + name + "\u00A0»…", "Importing “" + name + "”…");
    case FileRead::Kind::saving:
        return L("Enregistrement de «\u00A0" + name + "\u00A0»…", "Saving “" + name + "”…");
    case FileRead::Kind::savingBeforeQuit:
        return L("Fin de l'enregistrement de «\u00A0" + name + "\u00A0» avant de quitter…",
                 "Finishing saving “" + name + "” before quitting…");
    case FileRead::Kind::exporting:
        return L("Export vers «\u00A0" + name + "\u00A0»…", "Exporting to “" + name + "”…");
    case FileRead::Kind::exportingBeforeQuit:
        return L("Fin de l'export vers «\u00A0" + name + "\u00A0» avant de quitter…",
                 "Finishing the export to “" + name + "” before quitting…");
    case FileRead::Kind::copyingExport:
        return L("Préparation de l'export pour le presse-papiers…",
                 "Preparing the export for the clipboard…");
    case FileRead::Kind::copyingExportBeforeQuit:
        return L("Fin de l'export pour le presse-papiers avant de quitter…",
                 "Finishing the export for the clipboard before quitting…");
    case FileRead::Kind::comparing:
        break;
    }
    return L("Lecture du scan de référence «\u00A0" + name + "\u00A0»…",
             "Reading the baseline “" + name + "”…");
}

std::string StatusLine::runStateText() const {
    const auto& state = m_scan.progress().state();
    const int alive = m_scan.hosts().aliveCount();
    switch (state.kind) {
    case RunProgress::State::Kind::scanning:
        if (const auto& ports = m_scan.progress().portScanStatus(); ports.inProgress()) {
            const auto& progress = ports.progress();
            return progressText(m_scan.progress().phase(), progress.scanned, progress.total);
        }
        if (m_scan.progress().phase() == ScanPhase::discovery) {
            return progressText(m_scan.progress().phase(), state.scanned, state.total);
        }
        return label(m_scan.progress().phase());
    case RunProgress::State::Kind::done:
        if (m_scan.snapshotURL()) {
            return L("Scan ouvert : ", "Opened scan: ") +
                   Format::count(alive, L("appareil", "device"));
        }
        if (alive == 0) {
            return L("Aucun appareil n'a répondu", "No device responded");
        }
        return Format::count(alive, L("appareil", "device")) +
               L(alive > 1 ? " trouvés" : " trouvé", " found") +
               durationText(m_scan.progress().lastDuration());
    case RunProgress::State::Kind::stopped:
        return L("Scan arrêté", "Scan stopped") + std::string(separator) +
               Format::count(alive, L("appareil", "device"));
    case RunProgress::State::Kind::idle:
        break;
    }
    if (m_scan.settings().rangeInput().empty()) {
        return L("Choisissez un réseau à explorer", "Choose a network to explore");
    }
    return L("Prêt à scanner ", "Ready to scan ") + m_scan.settings().rangeInput();
}

bool StatusLine::isIndeterminate() const {
    return m_scan.progress().phase() != ScanPhase::discovery ||
           m_scan.progress().portScanStatus().inProgress() || m_fileRead.has_value();
}

bool StatusLine::isBusy() const {
    return m_scan.progress().state().isScanning() || m_fileRead.has_value();
}

void StatusLine::flash(std::string message, bool /*isError*/, std::chrono::milliseconds duration) {
    setStatusFlash(std::move(message));
    // Replacing the handle stops the older expiry, so it can never clear a newer message.
    m_flashTimer = m_timers->singleShot(duration, [this] {
        m_flashTimer.reset();
        setStatusFlash(std::nullopt);
    });
}

void StatusLine::setStatusFlash(std::optional<std::string> message) {
    m_statusFlash = std::move(message);
    emit statusFlashChanged();
    emit statusMessageChanged();
}

void StatusLine::setFileRead(std::optional<FileRead> read) {
    m_fileRead = std::move(read);
    emit isIndeterminateChanged();
    emit statusMessageChanged();
}

void StatusLine::setPreferencesWaiting(bool waiting) {
    if (waiting == m_preferencesWaiting) {
        return;
    }
    m_preferencesWaiting = waiting;
    emit statusMessageChanged();
}

void StatusLine::setQuitWaitsForPreferences(bool waiting) {
    if (waiting == m_quitWaitsForPreferences) {
        return;
    }
    m_quitWaitsForPreferences = waiting;
    emit statusMessageChanged();
}

void StatusLine::reword() {
    emit statusMessageChanged();
}

void StatusLine::connectSources() {
    const auto* scan = &m_scan;
    const auto messageChanged = [this] { emit statusMessageChanged(); };
    for (const auto signal :
         {&RunProgress::lastErrorChanged, &RunProgress::stateChanged, &RunProgress::phaseChanged}) {
        connect(&scan->progress(), signal, this, messageChanged);
    }
    connect(&scan->settings(), &ScanSettings::rangeInputChanged, this, messageChanged);
    connect(&scan->hosts(), &ScanHosts::hostsChanged, this, messageChanged);
    connect(&scan->progress(), &RunProgress::lastDurationChanged, this, messageChanged);
    connect(scan, &ScanController::snapshotURLChanged, this, messageChanged);
    const auto* ports = &scan->progress().portScanStatus();
    for (const auto signal :
         {&PortScanStatus::inProgressChanged, &PortScanStatus::progressChanged}) {
        connect(ports, signal, this, messageChanged);
    }
    const auto indeterminateChanged = [this] { emit isIndeterminateChanged(); };
    connect(&scan->progress(), &RunProgress::phaseChanged, this, indeterminateChanged);
    connect(ports, &PortScanStatus::inProgressChanged, this, indeterminateChanged);
}

} // namespace quarry
