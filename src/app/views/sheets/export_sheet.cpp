#include "app/views/sheets/export_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>

#include "app/model/app_model.h"
#include "app/model/files/export_format.h"
#include "app/model/run/scan_controller.h"
#include "app/model/window/documents.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/rule.h"
#include "app/views/controls/section_header.h"
#include "app/views/controls/text_button.h"
#include "app/views/fonts.h"
#include "app/views/sheets/choice_chip.h"
#include "app/views/sheets/choice_group.h"
#include "app/views/sheets/format_row.h"
#include "app/views/sheets/sheet_keys.h"
#include "app/views/sheets/sheet_parts.h"
#include "app/views/theme_color.h"

namespace quarry {

ExportSheet::ExportSheet(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setFixedWidth(fixedWidth);
    fillBackground(this, Theme::panel);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(16);
    stack->addWidget(new PlainLabel(localized("Exporter les résultats", "Export results"),
                                    uiFont(15, QFont::DemiBold), toQColor(Theme::text)));
    stack->addWidget(new SectionHeader(QStringLiteral("Format")));

    auto* formats = new QVBoxLayout;
    tightLayout(formats, 4);
    for (const auto format : allCases<ExportFormat>()) {
        auto* row = new FormatRow(QString::fromStdString(title(format)),
                                  QString::fromStdString(detail(format)));
        connect(row, &FormatRow::clicked, this,
                [this, format] { m_model.inputs().setExportFormat(format); });
        m_rows.push_back(row);
        formats->addWidget(row);
    }
    stack->addLayout(formats);
    new ChoiceGroup({m_rows.begin(), m_rows.end()}, ChoiceGroup::Arrows::moveAndChoose, this);

    stack->addWidget(new SectionHeader(localized("Contenu", "Scope")));
    auto* chips = new QHBoxLayout;
    tightLayout(chips, 4);
    m_visible = new ChoiceChip({});
    m_all = new ChoiceChip({});
    connect(m_visible, &ChoiceChip::clicked, this,
            [this] { m_model.inputs().setExportVisibleOnly(true); });
    connect(m_all, &ChoiceChip::clicked, this,
            [this] { m_model.inputs().setExportVisibleOnly(false); });
    chips->addWidget(m_visible);
    chips->addWidget(m_all);
    chips->addStretch(1);
    stack->addLayout(chips);
    new ChoiceGroup({m_visible, m_all}, ChoiceGroup::Arrows::moveAndChoose, this);

    auto* buttons = new QHBoxLayout;
    tightLayout(buttons, 8);
    QPushButton* cancel = standardButton(localized("Annuler", "Cancel"));
    // Return saves and Escape cancels wherever the focus is; Tab still reaches every button,
    // which Space then presses.
    cancel->setFocusPolicy(Qt::TabFocus);
    FocusRing::attach(cancel, 2); // the corners of the style's push buttons
    auto closeSheet = [this] {
        m_model.presentation().setPresented(Presentation::exportSheet, false);
    };
    connect(cancel, &QPushButton::clicked, this, closeSheet);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto* copy = m_copy = new TextButton(localized("Copier", "Copy"));
    copy->setSymbol("doc.on.doc");
    copy->setFocusPolicy(Qt::TabFocus);
    FocusRing::attach(copy, TextButton::cornerRadius);
    connect(copy, &TextButton::clicked, this,
            [this] { m_model.documents().exporter().copyExport(); });
    buttons->addWidget(copy);
    auto* save = m_save = new TextButton(localized("Enregistrer…", "Save…"));
    save->setSymbol("square.and.arrow.down");
    save->setProminent(true);
    save->setFocusPolicy(Qt::TabFocus);
    FocusRing::attach(save, TextButton::cornerRadius);
    connect(save, &TextButton::clicked, this,
            [this] { m_model.documents().exporter().saveExport(); });
    buttons->addWidget(save);
    stack->addLayout(buttons);

    auto* keys = new SheetKeys(this);
    keys->setDefaultAction([this] { m_model.documents().exporter().saveExport(); });
    keys->setCancelAction(closeSheet);

    connect(&model.inputs(), &SheetInputs::exportFormatChanged, this, &ExportSheet::refreshFormat);
    connect(&model.inputs(), &SheetInputs::exportVisibleOnlyChanged, this,
            &ExportSheet::refreshScope);
    // Also sent for every change of the hosts, which moves the alive count.
    connect(&model.scan().list(), &HostListView::filteredHostsChanged, this,
            &ExportSheet::refreshScope);
    connect(&model.documents().exporter(), &ExportMaker::exportingChanged, this,
            &ExportSheet::refreshButtons);
    refreshFormat();
    refreshScope();
    refreshButtons();
}

void ExportSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The keys start on the chosen format, where the arrows change it.
    if (!event->spontaneous() && !focusWidget()) {
        const auto cases = allCases<ExportFormat>();
        const auto chosen = std::find(cases.begin(), cases.end(), m_model.inputs().exportFormat());
        m_rows[std::size_t(chosen - cases.begin())]->setFocus(Qt::OtherFocusReason);
    }
}

void ExportSheet::refreshFormat() {
    const auto cases = allCases<ExportFormat>();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->setSelected(cases[i] == m_model.inputs().exportFormat());
    }
}

void ExportSheet::refreshButtons() {
    const bool free = !m_model.documents().exporter().isExporting();
    m_copy->setEnabled(free);
    m_save->setEnabled(free);
}

void ExportSheet::refreshScope() {
    const ScanController& scan = m_model.scan();
    const auto shown = scan.list().filteredCount();
    m_visible->setText(localized("Lignes affichées (", "Visible rows (") +
                       QString::number(qulonglong(shown)) + QStringLiteral(")"));
    m_all->setText(localized("Tous les appareils (", "All devices (") +
                   QString::number(scan.hosts().aliveCount()) + QStringLiteral(")"));
    m_visible->setSelected(m_model.inputs().exportVisibleOnly());
    m_all->setSelected(!m_model.inputs().exportVisibleOnly());
    m_visible->updateGeometry();
    m_all->updateGeometry();
}

} // namespace quarry
