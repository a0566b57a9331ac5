#pragma once

#include <QWidget>

#include <vector>

#include "app/views/device_table/device_column.h"

class QStackedWidget;

namespace quarry {

class AppModel;
class DeviceEmptyView;
class DeviceListView;
class DeviceTableHeader;
class DeviceTableModel;

// The central table of the window: the column header over the scrolling rows, or over the
// explanation when no host passes the filters and the search. The visible columns follow the
// width the table is given; header and rows always share them.
class DeviceList : public QWidget {
    Q_OBJECT

public:
    using Column = DeviceColumn;

    explicit DeviceList(AppModel& model, QWidget* parent = nullptr);
    ~DeviceList() override;

    const std::vector<Column>& columns() const { return m_columns; }
    DeviceTableHeader& header() const { return *m_header; }
    DeviceListView& listView() const { return *m_list; }
    DeviceEmptyView& emptyView() const { return *m_empty; }
    DeviceTableModel& tableModel() const { return *m_rows; }
    bool showsEmptyView() const;

    // Texts again in the current language (also on QEvent::LanguageChange).
    void retranslate();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void chooseColumns();
    void updateStack();
    void passFocusToRows();
    int rowsWidth() const;

    AppModel& m_model;
    DeviceTableModel* m_rows;
    DeviceTableHeader* m_header;
    QStackedWidget* m_stack;
    DeviceListView* m_list;
    DeviceEmptyView* m_empty;
    std::vector<Column> m_columns;
};

} // namespace quarry
