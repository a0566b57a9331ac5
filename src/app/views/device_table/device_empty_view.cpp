#include "app/views/device_table/device_empty_view.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/model/list/host_list_view.h"
#include "app/model/window/theme.h"
#include "app/views/controls/text_button.h"
#include "app/views/fonts.h"
#include "app/views/symbols.h"
#include "app/views/theme_color.h"
#include "core/model/localization.h"

namespace quarry {

namespace {

constexpr qreal kSymbolSize = 26;
constexpr int kSpacing = 10;

// The filter symbol at the top of the view.
class FilterSymbol : public QWidget {
public:
    explicit FilterSymbol(QWidget* parent) : QWidget(parent) {
        setFixedSize(symbolBox(kSymbolSize).toSize());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawSymbol(painter, QRectF(rect()), "line.3.horizontal.decrease.circle", kSymbolSize,
                   toQColor(Theme::textFaint));
    }
};

QString joined(const std::vector<std::string>& names) {
    QStringList parts;
    for (const auto& name : names) {
        parts << QString::fromStdString(name);
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

DeviceEmptyView::DeviceEmptyView(HostListView& list, QWidget* parent)
    : QWidget(parent), m_list(list), m_message(new QLabel(this)),
      m_clearFilters(new TextButton(QString(), this)),
      m_clearSearch(new TextButton(QString(), this)) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, toQColor(Theme::background));
    setPalette(colours);

    m_message->setTextFormat(Qt::PlainText);
    m_message->setFont(uiFont(13, QFont::Medium));
    QPalette text = m_message->palette();
    text.setColor(QPalette::WindowText, toQColor(Theme::textDim));
    m_message->setPalette(text);
    m_clearFilters->setCompact(true);
    m_clearSearch->setCompact(true);
    m_clearSearch->setSymbol("xmark");

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(kSpacing);
    layout->addStretch(1);
    layout->addWidget(new FilterSymbol(this), 0, Qt::AlignHCenter);
    layout->addWidget(m_message, 0, Qt::AlignHCenter);
    layout->addWidget(m_clearFilters, 0, Qt::AlignHCenter);
    layout->addWidget(m_clearSearch, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(m_clearFilters, &QAbstractButton::clicked, this,
            [this] { m_list.clearScopeFilters(); });
    connect(m_clearSearch, &QAbstractButton::clicked, this, [this] { m_list.setSearchQuery({}); });
    for (const auto signal :
         {&HostListView::scopeFiltersChanged, &HostListView::searchQueryChanged}) {
        connect(&list, signal, this, &DeviceEmptyView::refresh);
    }
    refresh();
}

QString DeviceEmptyView::message() const {
    return m_message->text();
}

void DeviceEmptyView::refresh() {
    const bool filtered = m_list.hasActiveScopeFilters();
    const bool searching = !m_list.searchQuery().empty();
    m_message->setText(QString::fromStdString(
        m_list.isNarrowed() ? L("Aucun appareil ne correspond", "No matching devices")
                            : L("Aucun appareil", "No devices")));
    m_clearFilters->setTitle(QString::fromStdString(L("Retirer les filtres (", "Clear filters (")) +
                             joined(m_list.activeFilterNames()) + QStringLiteral(")"));
    m_clearFilters->setVisible(filtered);
    m_clearSearch->setTitle(QString::fromStdString(L("Effacer la recherche", "Clear search")));
    m_clearSearch->setVisible(searching);
}

void DeviceEmptyView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        refresh();
    }
    QWidget::changeEvent(event);
}

} // namespace quarry
