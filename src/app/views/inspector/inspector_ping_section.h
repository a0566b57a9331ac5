#pragma once

#include <QWidget>

class QLabel;

namespace quarry {

class PingMonitor;
class SectionHeader;
class Sparkline;

// What the ping monitor has measured for the inspected host: the newest result in the header,
// a chart of the last 60 results and four statistics. It only reads the monitor, and follows
// every new sample.
class InspectorPingSection : public QWidget {
    Q_OBJECT

public:
    explicit InspectorPingSection(PingMonitor& monitor, QWidget* parent = nullptr);

    // Texts again in the current language.
    void retranslate();

    QLabel* newestLabel() const { return m_newest; }
    Sparkline* chart() const { return m_chart; }
    // The value label of each statistic: average, minimum, maximum, loss.
    QLabel* statValue(int index) const { return m_statValues[index]; }

private:
    QWidget* stat(int index);
    void refresh();

    PingMonitor& m_monitor;
    SectionHeader* m_header;
    QLabel* m_newest;
    Sparkline* m_chart;
    QLabel* m_statLabels[4];
    QLabel* m_statValues[4];
};

} // namespace quarry
