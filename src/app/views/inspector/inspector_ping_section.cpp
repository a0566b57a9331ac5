#include "app/views/inspector/inspector_ping_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/model/device/ping_monitor.h"
#include "app/model/text/format.h"
#include "app/model/window/theme.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/rounded_box.h"
#include "app/views/controls/section_header.h"
#include "app/views/controls/sparkline.h"
#include "app/views/fonts.h"
#include "app/views/inspector/inspector_text.h"
#include "app/views/inspector/inspector_widgets.h"
#include "app/views/theme_color.h"
#include "core/model/localization.h"

namespace quarry {

namespace {

using InspectorWidgets::qs;

constexpr int kChartHeight = 44;
constexpr int kChartInset = 6;

QString statLabelText(int index) {
    switch (index) {
    case 0:
        return qs(L("moy.", "avg"));
    case 1:
        return QStringLiteral("min");
    case 2:
        return QStringLiteral("max");
    default:
        return qs(L("perte", "loss"));
    }
}

QString valueOrDash(const std::optional<std::string>& value) {
    return value ? qs(*value) : QStringLiteral("—");
}

std::optional<std::string> latency(std::optional<double> rtt) {
    if (!rtt) {
        return std::nullopt;
    }
    return Format::latency(rtt);
}

} // namespace

InspectorPingSection::InspectorPingSection(PingMonitor& monitor, QWidget* parent)
    : QWidget(parent), m_monitor(monitor) {
    auto* layout = InspectorWidgets::column(this, 8);

    m_newest = new PlainLabel({}, uiFont(10.5, QFont::Normal, FontDesign::monospaced),
                              toQColor(Theme::alive));
    m_newest->setObjectName(QStringLiteral("newestPing"));
    m_header = new SectionHeader({}, m_newest);
    layout->addWidget(m_header);

    auto* panel = new RoundedBox(QColor(0, 0, 0, int(0.3 * 255 + 0.5)), 5);
    panel->setBorder(whiteAt(0.06));
    panel->setObjectName(QStringLiteral("pingChart"));
    auto* panelLayout = InspectorWidgets::column(panel, 0);
    panelLayout->setContentsMargins(kChartInset, kChartInset, kChartInset, kChartInset);
    m_chart = new Sparkline;
    m_chart->setTint(toQColor(Theme::alive));
    m_chart->setCapacity(int(PingMonitor::kMaxSamples));
    m_chart->setFixedHeight(kChartHeight);
    m_chart->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    panelLayout->addWidget(m_chart);
    layout->addWidget(panel);

    auto* stats = new QWidget;
    auto* statsLayout = InspectorWidgets::row(stats, 12);
    for (int i = 0; i < 4; ++i) {
        statsLayout->addWidget(stat(i), 0, Qt::AlignVCenter);
    }
    statsLayout->addStretch(1);
    layout->addWidget(stats);

    connect(&m_monitor, &PingMonitor::samplesChanged, this, &InspectorPingSection::refresh);
    retranslate();
}

QWidget* InspectorPingSection::stat(int index) {
    auto* widget = new QWidget;
    auto* layout = InspectorWidgets::row(widget, 3);
    m_statLabels[index] = new PlainLabel({}, uiFont(10), toQColor(Theme::textFaint));
    m_statValues[index] = new PlainLabel({}, uiFont(10.5, QFont::Normal, FontDesign::monospaced),
                                         toQColor(Theme::textDim));
    layout->addWidget(m_statLabels[index], 0, Qt::AlignVCenter);
    layout->addWidget(m_statValues[index], 0, Qt::AlignVCenter);
    return widget;
}

void InspectorPingSection::retranslate() {
    m_header->setTitle(qs(L("Ping en direct", "Live Ping")));
    for (int i = 0; i < 4; ++i) {
        m_statLabels[i]->setText(statLabelText(i));
    }
    refresh();
}

void InspectorPingSection::refresh() {
    const auto& samples = m_monitor.samples();
    if (samples.empty()) {
        m_newest->clear();
    } else if (samples.back()) {
        m_newest->setText(qs(Format::latency(samples.back())));
        InspectorWidgets::setTextColour(m_newest, toQColor(Theme::alive));
    } else {
        m_newest->setText(qs(L("perdu", "lost")));
        InspectorWidgets::setTextColour(m_newest, toQColor(Theme::danger));
    }
    m_chart->setSamples(samples);
    m_statValues[0]->setText(valueOrDash(latency(m_monitor.avgRTT())));
    m_statValues[1]->setText(valueOrDash(latency(m_monitor.minRTT())));
    m_statValues[2]->setText(valueOrDash(latency(m_monitor.maxRTT())));
    m_statValues[3]->setText(valueOrDash(InspectorText::lossText(samples)));
}

} // namespace quarry
