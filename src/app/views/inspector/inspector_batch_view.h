#pragma once

#include <QWidget>

#include <map>

class QLabel;
class QVBoxLayout;

namespace quarry {

class AppModel;
class LineLimitedLabel;
class SectionHeader;
class TextButton;
enum class HostOperation;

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
    TextButton* button(HostOperation operation) const;

private:
    AppModel& m_model;
    QLabel* m_count;
    LineLimitedLabel* m_addresses;
    SectionHeader* m_header;
    std::map<HostOperation, TextButton*> m_buttons;
};

} // namespace quarry
