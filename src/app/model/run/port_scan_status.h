#pragma once

#include <QObject>

namespace quarry {

// Whether a port pass runs, and how far its current stage (probes, then banners) has got: what
// the views of a port scan follow. The scan controller runs the pass and writes it here.
class PortScanStatus : public QObject {
    Q_OBJECT

public:
    struct Progress {
        int scanned = 0;
        int total = 0;
        friend bool operator==(const Progress&, const Progress&) = default;
    };

    explicit PortScanStatus(QObject* parent = nullptr);

    bool inProgress() const { return m_inProgress; }
    // The counts of the running stage, or of the last one once the pass has ended.
    const Progress& progress() const { return m_progress; }
    // Each notifies only a change, and tells whether there was one.
    bool setInProgress(bool inProgress);
    bool setProgress(Progress progress);

signals:
    void inProgressChanged();
    void progressChanged();

private:
    bool m_inProgress = false;
    Progress m_progress;
};

} // namespace quarry
