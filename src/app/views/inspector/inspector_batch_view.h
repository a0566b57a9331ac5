#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace quarry {

class AppModel;
class LineLimitedLabel;
class SectionHeader;
class TextButton;

// What the inspector shows with two or more devices selected: how many and which addresses,
// and the five actions on the whole selection.
class InspectorBatchView : public QWidget {
    Q_OBJECT

public:
    explicit InspectorBatchView(AppModel& model, QWidget* parent = nullptr);

    // Reads the selection, the hosts, the scan state and the language again.
    void refresh();

    QLabel* countLabel() const { return m_count; }
    LineLimitedLabel* addressLabel() const { return m_addresses; }
    TextButton* scanPortsButton() const { return m_scanPorts; }
    TextButton* refreshButton() const { return m_refresh; }
    TextButton* wakeButton() const { return m_wake; }
    TextButton* copyButton() const { return m_copy; }
    TextButton* removeButton() const { return m_remove; }

private:
    AppModel& m_model;
    QLabel* m_count;
    LineLimitedLabel* m_addresses;
    SectionHeader* m_header;
    TextButton* m_scanPorts;
    TextButton* m_refresh;
    TextButton* m_wake;
    TextButton* m_copy;
    TextButton* m_remove;
};

} // namespace quarry
