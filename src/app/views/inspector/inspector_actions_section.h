#pragma once

#include <QWidget>

namespace quarry {

class AppModel;
class InspectorActionButton;
class TextButton;
struct Host;

// The last section of a host's page: a grid of the ten connections, Wake-on-LAN and Refresh,
// then Copy IP, Copy MAC (with a MAC) and Remove.
class InspectorActionsSection : public QWidget {
    Q_OBJECT

public:
    InspectorActionsSection(const Host& host, AppModel& model, QWidget* parent = nullptr);

    // The twelve grid buttons in order: the connections, then Wake-on-LAN, then Refresh.
    const std::vector<InspectorActionButton*>& gridButtons() const { return m_grid; }
    TextButton* copyIPButton() const { return m_copyIP; }
    // Nothing for a host without a MAC.
    TextButton* copyMACButton() const { return m_copyMAC; }
    TextButton* removeButton() const { return m_remove; }

private:
    std::vector<InspectorActionButton*> m_grid;
    TextButton* m_copyIP = nullptr;
    TextButton* m_copyMAC = nullptr;
    TextButton* m_remove = nullptr;
};

} // namespace quarry
