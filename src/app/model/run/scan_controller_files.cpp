#include "app/model/run/scan_controller.h"

#include "app/model/hosts/saved_scan.h"

namespace quarry {

// The saved scan on display and the imported target list.

void ScanController::clearComparisonForRun() {
    m_comparison.dropDiff();
    setSnapshotURL(std::nullopt);
}

void ScanController::setSnapshotURL(std::optional<std::filesystem::path> url) {
    if (url == m_snapshotURL) {
        return;
    }
    m_snapshotURL = std::move(url);
    emit snapshotURLChanged();
}

int ScanController::applySnapshot(const ScanSnapshot& snapshot,
                                  std::optional<std::filesystem::path> from) {
    return applySnapshot(snapshot, SavedScan::restoredHostsWithKeys(snapshot.hosts),
                         std::move(from));
}

int ScanController::applySnapshot(const ScanSnapshot& snapshot, SavedScan::RestoredHosts restored,
                                  std::optional<std::filesystem::path> from) {
    stop();
    m_settings.setImportedTargets(std::nullopt);
    m_settings.setRangeInput(snapshot.rangeInput);
    m_scanHosts.forgetUnanswered();
    m_savedServices = std::exchange(restored.withServices, {});
    m_scanHosts.replace(std::move(restored));
    const int refused = m_labels.mergeMissing(snapshot.labels);
    m_scanHosts.setSelection({});
    m_progress.setElapsed(0);
    m_progress.setLastDuration(std::nullopt);
    m_progress.forgetStart();
    m_progress.clearWarnings();
    setSnapshotURL(std::move(from));
    const int count = static_cast<int>(m_scanHosts.all().size());
    m_progress.setState(RunProgress::State::done(count, count));
    m_progress.setLastError(std::nullopt);
    m_comparison.recompute();
    return refused;
}

ScanSnapshot ScanController::makeSnapshot() const {
    if (m_scanHosts.listedCount() != m_scanHosts.all().size()) {
        return SavedScan::make(m_scanHosts.listedHosts(), m_labels.table(), m_settings.rangeInput(),
                               m_clock->wallNow());
    }
    return SavedScan::make(m_scanHosts.all(), m_labels.table(), m_settings.rangeInput(),
                           m_clock->wallNow());
}

Result<ImportSummary, TargetFileParser::ParseError>
ScanController::loadImportedFile(const std::filesystem::path& file) {
    auto imported = ImportedTargets::load(file);
    if (!imported) {
        return unexpected(imported.error());
    }
    return useImportedTargets(std::move(imported).value());
}

ImportSummary ScanController::useImportedTargets(ImportedTargets targets) {
    const ImportSummary summary{static_cast<std::int64_t>(targets.targets.size()),
                                targets.invalidLineCount, targets.cutAtLine};
    m_settings.setImportedTargets(std::move(targets));
    m_progress.setLastError(std::nullopt);
    return summary;
}

} // namespace quarry
