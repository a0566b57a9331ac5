#pragma once

#include <QWidget>

#include <vector>

#include "core/model/scan_profile.h"

namespace quarry {

class ProfileSegment;

// The default scan profile as three segments (fast, standard, deep) on a faint rounded track;
// the chosen one is filled with the accent colour.
class ProfilePicker : public QWidget {
    Q_OBJECT
public:
    explicit ProfilePicker(QWidget* parent = nullptr);
    void setProfile(ScanProfile profile);
    ScanProfile profile() const { return m_profile; }
    // The segment of `profile`, for tests.
    ProfileSegment* segment(ScanProfile profile) const;

signals:
    void chosen(ScanProfile profile);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScanProfile m_profile = ScanProfile::standard;
    std::vector<ProfileSegment*> m_segments;
};

} // namespace quarry
