#include "app/views/device_table/device_list.h"

#include <QEvent>
#include <QHideEvent>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/theme.h"
#include "app/views/device_table/device_empty_view.h"
#include "app/views/device_table/device_list_view.h"
#include "app/views/device_table/device_row_delegate.h"
#include "app/views/device_table/device_table_header.h"
#include "app/views/device_table/device_table_model.h"
#include "app/views/theme_color.h"

namespace quarry {

DeviceList::DeviceList(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_rows(new DeviceTableModel(model.scan(), this)),
      m_header(new DeviceTableHeader(this)), m_stack(new QStackedWidget(this)),
      m_list(new DeviceListView(model, *m_rows, m_stack)),
      m_empty(new DeviceEmptyView(model.scan().list(), m_stack)) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, toQColor(Theme::background));
    setPalette(colours);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_stack, 1);
    m_stack->addWidget(m_list);
    m_stack->addWidget(m_empty);

    HostListView& shown = model.scan().list();
    m_header->setSortChoice(shown.sortChoice());
    connect(m_header, &DeviceTableHeader::sortRequested, &shown, &HostListView::toggleSort);
    connect(&shown, &HostListView::sortChoiceChanged, this,
            [this] { m_header->setSortChoice(m_model.scan().list().sortChoice()); });
    connect(&model, &AppModel::languageChanged, this, &DeviceList::retranslate);
    connect(&model.presentation(), &WindowPresentation::listFocusRequested, m_list,
            &DeviceListView::revealRow);

    for (const auto signal :
         {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(m_rows, signal, this, &DeviceList::updateStack);
    }
    connect(m_rows, &QAbstractItemModel::modelReset, this, &DeviceList::updateStack);
    m_header->setLayoutWidthSource([this] { return rowsWidth(); });
    connect(m_list->verticalScrollBar(), &QScrollBar::rangeChanged, m_header,
            qOverload<>(&QWidget::update));
    chooseColumns();
    updateStack();
}

DeviceList::~DeviceList() = default;

bool DeviceList::showsEmptyView() const {
    return m_stack->currentWidget() == m_empty;
}

void DeviceList::updateStack() {
    m_stack->setCurrentWidget(m_rows->rowCount() == 0 ? static_cast<QWidget*>(m_empty) : m_list);
    m_header->update();
    passFocusToRows();
}

// The list as a whole may be given the keys before it has rows: it holds them until the rows
// show, and the rows take them then.
void DeviceList::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    passFocusToRows();
}

void DeviceList::passFocusToRows() {
    if (hasFocus() && !showsEmptyView()) {
        m_list->setFocus(Qt::OtherFocusReason);
    }
}

// A scroll bar beside the rows narrows them; the header's columns follow the rows.
int DeviceList::rowsWidth() const {
    return showsEmptyView() ? width() : m_list->viewport()->width();
}

void DeviceList::chooseColumns() {
    auto columns = visibleColumns(width());
    if (columns != m_columns) {
        m_columns = columns;
        m_header->setColumns(columns);
        m_list->rowDelegate().setColumns(std::move(columns));
        m_list->viewport()->update();
    }
}

void DeviceList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    chooseColumns();
}

void DeviceList::retranslate() {
    m_rows->retranslate();
    m_empty->refresh();
    m_header->update();
    m_list->viewport()->update();
}

// Put away (the welcome view stands in for it): the range anchor starts afresh when it returns.
void DeviceList::hideEvent(QHideEvent* event) {
    if (!event->spontaneous()) {
        m_list->dropAnchor();
    }
    QWidget::hideEvent(event);
}

void DeviceList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QWidget::changeEvent(event);
}

} // namespace quarry
