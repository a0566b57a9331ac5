#include "app/model/scan_controller.h"

#include "app/model/saved_scan.h"

namespace quarry {

// The saved scan on display, the comparison with a baseline and the imported target list.

void ScanController::clearComparisonForRun() {
    setDiff(std::nullopt);
    setSnapshotURL(std::nullopt);
}

void ScanController::setSnapshotURL(std::optional<std::filesystem::path> url) {
    if (url == m_snapshotURL) {
        return;
    }
    m_snapshotURL = std::move(url);
    emit snapshotURLChanged();
}

void ScanController::setDiff(std::optional<SnapshotDiff> diff) {
    if (!diff && !m_diff) {
        return;
    }
    m_diff = std::move(diff);
    emit diffChanged();
}

void ScanController::recomputeDiff() {
    setDiff(m_diffBaseline ? std::optional(SnapshotDiff::compute(m_hosts, *m_diffBaseline))
                           : std::nullopt);
}

void ScanController::setDiffBaseline(std::optional<ScanSnapshot> baseline) {
    m_diffBaseline = std::move(baseline);
    emit diffBaselineChanged();
    recomputeDiff();
}

void ScanController::clearComparison() {
    if (m_diffBaseline) {
        m_diffBaseline.reset();
        emit diffBaselineChanged();
    }
    setDiff(std::nullopt);
}

std::optional<HostChange> ScanController::change(const Host& host) const {
    if (!m_diff) {
        return std::nullopt;
    }
    const auto& changes = m_diff->changesByAnchor();
    const auto found = changes.find(MACAddress::anchor(host.mac, host.ip));
    return found == changes.end() ? std::nullopt : std::optional(found->second);
}

int ScanController::applySnapshot(const ScanSnapshot& snapshot,
                                  std::optional<std::filesystem::path> from) {
    return applySnapshot(snapshot, SavedScan::restoredHostsWithKeys(snapshot.hosts),
                         std::move(from));
}

int ScanController::applySnapshot(const ScanSnapshot& snapshot, SavedScan::RestoredHosts restored,
                                  std::optional<std::filesystem::path> from) {
    stop();
    setImportedTargets(std::nullopt);
    setRangeInput(snapshot.rangeInput);
    forgetUnanswered();
    replaceHosts(std::move(restored));
    m_savedServices.clear();
    for (const Host& host : m_hosts) {
        if (!host.services.empty()) {
            m_savedServices.insert(host.id);
        }
    }
    const int refused = m_labels.mergeMissing(snapshot.labels);
    setSelection({});
    setElapsed(0);
    setLastDuration(std::nullopt);
    m_startDate.reset();
    if (!m_warnings.empty()) {
        m_warnings.clear();
        emit warningsChanged();
    }
    setSnapshotURL(std::move(from));
    const int count = static_cast<int>(m_hosts.size());
    setState(State::done(count, count));
    setLastError(std::nullopt);
    recomputeDiff();
    return refused;
}

ScanSnapshot ScanController::makeSnapshot() const {
    if (!m_unanswered.empty()) {
        return SavedScan::make(listedHosts(), m_labels.table(), m_rangeInput, m_clock->wallNow());
    }
    return SavedScan::make(m_hosts, m_labels.table(), m_rangeInput, m_clock->wallNow());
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
    setImportedTargets(std::move(targets));
    setLastError(std::nullopt);
    return summary;
}

} // namespace quarry
