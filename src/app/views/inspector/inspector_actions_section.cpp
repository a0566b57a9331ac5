#include "app/views/inspector/inspector_actions_section.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

#include "app/model/app_model.h"
#include "app/model/device/host_actions.h"
#include "app/model/run/scan_controller.h"
#include "app/views/connection_symbol.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/controls/section_header.h"
#include "app/views/controls/text_button.h"
#include "app/views/host_operation.h"
#include "app/views/inspector/inspector_action_button.h"
#include "app/views/inspector/inspector_text.h"
#include "app/views/inspector/inspector_widgets.h"
#include "core/model/localization.h"

namespace quarry {

namespace {

using InspectorWidgets::qs;

constexpr int kGridSpacing = 6;

// Copy IP and Copy MAC at the leading edge and Remove at the trailing edge of one line; when
// the three do not fit side by side (longer French titles), Remove takes a line of its own,
// still at the trailing edge, rather than pushing the pane wider than it is.
class BottomRow : public QWidget {
public:
    BottomRow(std::vector<QWidget*> leading, QWidget* trailing)
        : m_leading(std::move(leading)), m_trailing(trailing) {
        for (QWidget* widget : m_leading) {
            widget->setParent(this);
        }
        m_trailing->setParent(this);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        return fitsOnOneLine(width) ? lineHeight() : 2 * lineHeight() + kGridSpacing;
    }
    QSize sizeHint() const override { return {oneLineWidth(), lineHeight()}; }
    // One line high: the height it takes at a given width comes from heightForWidth.
    QSize minimumSizeHint() const override {
        return {std::max(leadingWidth(), m_trailing->sizeHint().width()), lineHeight()};
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        int x = 0;
        for (QWidget* widget : m_leading) {
            widget->setGeometry(QRect(QPoint(x, 0), widget->sizeHint()));
            x += widget->sizeHint().width() + kGridSpacing;
        }
        const QSize trailing = m_trailing->sizeHint();
        const int y = fitsOnOneLine(width()) ? 0 : lineHeight() + kGridSpacing;
        m_trailing->setGeometry(QRect(QPoint(width() - trailing.width(), y), trailing));
    }

private:
    int leadingWidth() const {
        int width = 0;
        for (QWidget* widget : m_leading) {
            width += widget->sizeHint().width() + kGridSpacing;
        }
        return width - kGridSpacing;
    }
    int oneLineWidth() const {
        return leadingWidth() + kGridSpacing + m_trailing->sizeHint().width();
    }
    bool fitsOnOneLine(int width) const { return oneLineWidth() <= width; }
    int lineHeight() const { return m_trailing->sizeHint().height(); }

    std::vector<QWidget*> m_leading;
    QWidget* m_trailing;
};

// The grid buttons two a row, in order. The halves of a row are equal while each title fits its
// half; a longer title moves its row's divider just far enough, so no title is cut and the pane
// needs no more than its widest pair.
class ActionGrid : public QWidget {
public:
    explicit ActionGrid(std::vector<InspectorActionButton*> buttons)
        : m_buttons(std::move(buttons)) {
        for (QWidget* button : m_buttons) {
            button->setParent(this);
        }
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override { return minimumSizeHint(); }
    QSize minimumSizeHint() const override {
        int width = 0;
        int height = -kGridSpacing;
        for (std::size_t first = 0; first < m_buttons.size(); first += 2) {
            width = std::max(width, rowWidth(first));
            height += rowHeight(first) + kGridSpacing;
        }
        return {width, std::max(height, 0)};
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        int y = 0;
        for (std::size_t first = 0; first < m_buttons.size(); first += 2) {
            const int height = rowHeight(first);
            const int divider = dividerOf(first);
            m_buttons[first]->setGeometry(0, y, divider, height);
            if (first + 1 < m_buttons.size()) {
                m_buttons[first + 1]->setGeometry(divider + kGridSpacing, y,
                                                  width() - divider - kGridSpacing, height);
            }
            y += height + kGridSpacing;
        }
    }

private:
    int titleWidth(std::size_t index) const {
        return index < m_buttons.size() ? m_buttons[index]->sizeHint().width() : 0;
    }
    int rowWidth(std::size_t first) const {
        return titleWidth(first) + kGridSpacing + titleWidth(first + 1);
    }
    int rowHeight(std::size_t first) const {
        int height = m_buttons[first]->sizeHint().height();
        if (first + 1 < m_buttons.size()) {
            height = std::max(height, m_buttons[first + 1]->sizeHint().height());
        }
        return height;
    }
    // The width of the row's leading button.
    int dividerOf(std::size_t first) const {
        const int half = (width() - kGridSpacing) / 2;
        const int leadingRoom = std::max(half, titleWidth(first));
        return std::min(leadingRoom, width() - kGridSpacing - titleWidth(first + 1));
    }

    std::vector<InspectorActionButton*> m_buttons;
};

TextButton* bottomButton(const QString& title, const char* symbol) {
    auto* button = new TextButton(title);
    button->setSymbol(symbol);
    button->setCompact(true);
    FocusRing::attach(button, TextButton::cornerRadius);
    return button;
}

} // namespace

InspectorActionsSection::InspectorActionsSection(const Host& host, AppModel& model, QWidget* parent)
    : QWidget(parent) {
    auto* layout = InspectorWidgets::column(this, 8);
    layout->addWidget(new SectionHeader(QStringLiteral("Actions")));

    const std::string ip = host.ip;
    const Uuid id = host.id;
    for (const auto connection : CaseList<HostActions::Connection>::values) {
        auto* button = new InspectorActionButton(qs(HostActions::label(connection)),
                                                 std::string(connectionSymbol(connection)),
                                                 InspectorText::highlights(connection, host));
        connect(button, &QAbstractButton::clicked, this,
                [&model, ip, connection] { model.hostActions().open(connection, ip); });
        m_grid.push_back(button);
    }
    // Of the host the page shows.
    const HostOperationFacts facts{.hasTargets = true,
                                   .anyHasMAC = host.mac.has_value(),
                                   .scanning = model.scan().progress().state().isScanning()};
    for (const auto operation : {HostOperation::wakeOnLAN, HostOperation::refresh}) {
        auto* button = new InspectorActionButton(qs(hostOperation(operation).title()),
                                                 hostOperation(operation).symbol, false);
        button->setEnabled(hostOperation(operation).isEnabled(facts));
        connect(button, &QAbstractButton::clicked, this, [&model, operation, id] {
            hostOperation(operation).run(model, std::set<Uuid>{id});
        });
        m_grid.push_back(button);
    }

    for (auto* button : m_grid) {
        button->setObjectName(QStringLiteral("actionButton"));
    }
    auto* grid = new ActionGrid(m_grid);
    layout->addWidget(grid);

    m_copyIP = bottomButton(qs(L("Copier l'IP", "Copy IP")), "doc.on.doc");
    connect(m_copyIP, &QAbstractButton::clicked, this,
            [&model, ip] { model.copy(ip, L("Adresse", "Address")); });
    std::vector<QWidget*> leading{m_copyIP};
    if (host.mac) {
        m_copyMAC = bottomButton(qs(L("Copier la MAC", "Copy MAC")), "doc.on.doc");
        connect(m_copyMAC, &QAbstractButton::clicked, this,
                [&model, mac = *host.mac] { model.copy(mac, L("Adresse MAC", "MAC address")); });
        leading.push_back(m_copyMAC);
    }
    // A shorter title than elsewhere: the row is narrow.
    m_remove =
        bottomButton(qs(L("Retirer", "Remove")), hostOperation(HostOperation::remove).symbol);
    connect(m_remove, &QAbstractButton::clicked, this,
            [&model, id] { hostOperation(HostOperation::remove).run(model, std::set<Uuid>{id}); });
    auto* bottom = new BottomRow(std::move(leading), m_remove);
    layout->addWidget(bottom);
}

} // namespace quarry
