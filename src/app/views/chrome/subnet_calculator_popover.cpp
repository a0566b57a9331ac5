#include "app/views/chrome/subnet_calculator_popover.h"

#include <QHBoxLayout>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/model/run/scan_controller.h"
#include "app/model/window/theme.h"
#include "app/views/chrome/chrome_text.h"
#include "app/views/controls/commit_field.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/section_header.h"
#include "app/views/controls/text_button.h"
#include "app/views/fonts.h"
#include "app/views/theme_color.h"
#include "core/model/subnet_calculator.h"

namespace quarry {

namespace {

constexpr int kWidth = 320;
constexpr int kFieldWidth = 280;
constexpr int kLabelWidth = 70;

std::vector<std::pair<QString, QString>> summaryRows(const SubnetCalculator::Summary& summary) {
    const QString hosts =
        summary.firstHost && summary.lastHost
            ? qtext(*summary.firstHost) + QStringLiteral(" \u2192 ") + qtext(*summary.lastHost)
            : QStringLiteral("\u2014");
    return {
        {localized("Réseau", "Network"), qtext(summary.network)},
        {localized("Diffusion", "Broadcast"), qtext(summary.broadcast)},
        {localized("Hôtes", "Hosts"), hosts},
        {localized("Nombre", "Count"),
         QString::number(summary.hostCount) + localized(" utilisables", " usable")},
        {localized("Masque", "Netmask"), qtext(summary.netmask)},
        {QStringLiteral("Wildcard"), qtext(summary.wildcard)},
    };
}

QWidget* summaryRow(const QString& label, const QString& value) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* caption = new PlainLabel(label, uiFont(11), toQColor(Theme::textDim));
    caption->setFixedWidth(kLabelWidth);
    auto* text = new PlainLabel(value, uiFont(11.5, QFont::Normal, FontDesign::monospaced),
                                toQColor(Theme::text));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(caption);
    layout->addWidget(text);
    layout->addStretch(1);
    return row;
}

} // namespace

SubnetCalculatorPopover::SubnetCalculatorPopover(AppModel& model, QWidget* anchor)
    : ChromePopover(model, Presentation::subnetCalculator, kWidth, anchor, Opens::below),
      m_input(new CommitField(qtext(model.inputs().subnetInput()), QStringLiteral("10.0.0.0/24"),
                              true)) {
    body()->setSpacing(12);
    body()->addWidget(
        new SectionHeader(localized("Calculateur de sous-réseau", "Subnet Calculator")));
    m_input->setFixedWidth(kFieldWidth);
    body()->addWidget(m_input);
    connect(m_input, &CommitField::committed, this, [this](const QString& text) {
        this->model().inputs().setSubnetInput(text.toStdString());
    });
    connect(&model.inputs(), &SheetInputs::subnetInputChanged, this, [this] {
        m_input->setValue(qtext(this->model().inputs().subnetInput()));
        rebuildResult();
        if (isVisible()) {
            fitToContent();
        }
    });
    connect(&model.scan().progress(), &RunProgress::scanningChanged, this,
            &SubnetCalculatorPopover::followRunState);
    body()->addWidget(makeActionRow());
    rebuildResult();
}

// The row lives as long as the popover, shown while the block is valid: the button keeps the
// keyboard focus across commits.
QWidget* SubnetCalculatorPopover::makeActionRow() {
    m_actions = new QWidget;
    auto* row = new QHBoxLayout(m_actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    m_useAsRange = new TextButton(localized("Utiliser comme plage", "Use as Range"));
    m_useAsRange->setSymbol("arrow.right");
    m_useAsRange->setProminent(true);
    m_useAsRange->setCompact(true);
    // Tab reaches it from the field, and Space takes the block.
    m_useAsRange->setFocusPolicy(Qt::TabFocus);
    FocusRing::attach(m_useAsRange, TextButton::cornerRadius);
    connect(m_useAsRange, &QAbstractButton::clicked, this, [this] { useAsRange(m_cidr); });
    row->addWidget(m_useAsRange);
    return m_actions;
}

void SubnetCalculatorPopover::aboutToPresent() {
    m_input->reload(qtext(model().inputs().subnetInput()));
    rebuildResult();
    // A pop-up gets the keys only through a focus widget of its own, named before it shows.
    m_input->setFocus(Qt::PopupFocusReason);
}

void SubnetCalculatorPopover::showEvent(QShowEvent* event) {
    ChromePopover::showEvent(event);
    // After the field has shown its value: typing replaces the text it shows.
    m_input->selectAllFromStart();
}

void SubnetCalculatorPopover::followRunState() {
    m_useAsRange->setEnabled(!model().scan().progress().state().isScanning());
}

void SubnetCalculatorPopover::rebuildResult() {
    if (m_result) {
        m_result->hide();
        m_result->deleteLater();
    }
    m_result = new QWidget;
    m_rows.clear();
    m_message.clear();
    auto* column = new QVBoxLayout(m_result);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    const std::string& input = model().inputs().subnetInput();
    const auto summary = SubnetCalculator::summarize(input);
    if (summary) {
        m_rows = summaryRows(*summary);
        auto* table = new QVBoxLayout;
        table->setSpacing(5);
        for (const auto& [label, value] : m_rows) {
            table->addWidget(summaryRow(label, value));
        }
        column->addLayout(table);
        m_cidr = summary->cidr;
        followRunState();
    } else {
        const bool empty = input.empty();
        m_message = empty ? localized("Saisissez un CIDR IPv4 pour voir réseau, diffusion et plage "
                                      "d'hôtes.",
                                      "Enter an IPv4 CIDR to see network, broadcast, and host "
                                      "range.")
                          : localized("CIDR invalide. Essayez 10.0.0.0/24.",
                                      "Invalid CIDR. Try 10.0.0.0/24.");
        auto* text =
            new PlainLabel(m_message, uiFont(11), toQColor(empty ? Theme::textDim : Theme::danger));
        text->setWordWrap(true);
        column->addWidget(text);
    }
    // Between the field and the action row.
    body()->insertWidget(body()->indexOf(m_actions), m_result);
    m_actions->setVisible(summary.has_value());
}

void SubnetCalculatorPopover::useAsRange(const std::string& cidr) {
    model().setRange(cidr);
    model().presentation().setPresented(Presentation::subnetCalculator, false);
}

} // namespace quarry
