#pragma once

#include <QPointer>
#include <QWidget>

#include "core/model/uuid.h"

#include <memory>
#include <optional>
#include <string>

class QStackedWidget;

namespace quarry {

class AppModel;
class InspectorBatchView;
class InspectorDetailPage;
class InspectorPlaceholder;
class PingMonitor;
class TimerFactory;

// The pane beside the device list. For the one selected device it shows that device's page;
// for two or more, the batch view; otherwise a placeholder. Everything it shows is read from
// the application model, and every button calls one of the model's operations.
//
// While a device's page is on screen, the model's ping monitor follows that device (unless it
// did not answer when its page came); it stops when the page goes: another selection, the pane
// hidden, or the pane destroyed.
class InspectorView : public QWidget {
    Q_OBJECT

public:
    enum class Content {
        placeholder,
        batch,
        details,
    };

    // `timers` runs the "Saved" badge's delay.
    explicit InspectorView(AppModel& model, std::shared_ptr<TimerFactory> timers = nullptr,
                           QWidget* parent = nullptr);
    ~InspectorView() override;

    Content content() const;
    InspectorDetailPage* detailPage() const { return m_details; }
    InspectorBatchView* batchView() const { return m_batch; }
    InspectorPlaceholder* placeholder() const { return m_placeholder; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void scheduleRefresh();
    void retranslate();
    void hostUpdated(int index);
    void focusLabelField();
    void updateLivePing();
    void stopLivePing();

    AppModel& m_model;
    QPointer<PingMonitor> m_monitor;
    bool m_refreshPending = false;
    QStackedWidget* m_stack;
    InspectorPlaceholder* m_placeholder;
    InspectorBatchView* m_batch;
    InspectorDetailPage* m_details;

    // The inspected device and its MAC as last seen, to reload the name field when either
    // changes.
    std::optional<Uuid> m_inspectedId;
    std::optional<std::string> m_inspectedMac;
    // The device whose page the live ping follows.
    std::optional<Uuid> m_pingPage;
};

} // namespace quarry
