#pragma once

#include <QAbstractButton>

#include "core/model/scan_profile.h"

namespace quarry {

// One segment of the profile picker: the profile's name, filled with the accent colour when
// it is the chosen one; its tooltip says what the profile does.
class ProfileSegment : public QAbstractButton {
    Q_OBJECT
public:
    explicit ProfileSegment(ScanProfile profile, QWidget* parent = nullptr);
    ScanProfile profile() const { return m_profile; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;

    ScanProfile m_profile;
    bool m_selected = false;
};

} // namespace quarry
