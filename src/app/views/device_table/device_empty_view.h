#pragma once

#include <QWidget>

class QLabel;

namespace quarry {

class HostListView;
class TextButton;

// What the device list shows when no host passes the filters and the search: a filter symbol, a
// short message, and buttons that clear the scope filters or the search when those are what
// hides the hosts.
class DeviceEmptyView : public QWidget {
    Q_OBJECT

public:
    explicit DeviceEmptyView(HostListView& list, QWidget* parent = nullptr);

    // Reads the filters, the search and the language again.
    void refresh();

    QString message() const;
    // The buttons; hidden when they do not apply.
    TextButton& clearFiltersButton() const { return *m_clearFilters; }
    TextButton& clearSearchButton() const { return *m_clearSearch; }

protected:
    void changeEvent(QEvent* event) override;

private:
    HostListView& m_list;
    QLabel* m_message;
    TextButton* m_clearFilters;
    TextButton* m_clearSearch;
};

} // namespace quarry
