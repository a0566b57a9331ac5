#include "app/views/chrome/profile_picker.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/views/chrome/profile_segment.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {
constexpr qreal kRadius = 5.5;
}

ProfilePicker::ProfilePicker(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    for (ScanProfile profile : CaseList<ScanProfile>::values) {
        auto* segment = new ProfileSegment(profile, this);
        segment->setSelected(profile == m_profile);
        connect(segment, &QAbstractButton::clicked, this,
                [this, profile] { emit chosen(profile); });
        row->addWidget(segment);
        m_segments.push_back(segment);
    }
}

void ProfilePicker::setProfile(ScanProfile profile) {
    m_profile = profile;
    for (ProfileSegment* segment : m_segments) {
        segment->setSelected(segment->profile() == profile);
    }
}

ProfileSegment* ProfilePicker::segment(ScanProfile profile) const {
    for (ProfileSegment* segment : m_segments) {
        if (segment->profile() == profile) {
            return segment;
        }
    }
    return nullptr;
}

void ProfilePicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(whiteAt(0.05));
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

} // namespace quarry
