#include "app/views/sheets/port_scan_sheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/model/app_model.h"
#include "app/views/controls/commit_field.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/rule.h"
#include "app/views/controls/section_header.h"
#include "app/views/controls/text_button.h"
#include "app/views/fonts.h"
#include "app/views/sheets/choice_chip.h"
#include "app/views/sheets/choice_group.h"
#include "app/views/sheets/sheet_keys.h"
#include "app/views/sheets/sheet_parts.h"
#include "app/views/theme_color.h"
#include "core/model/localization.h"
#include "core/probes/port_scanner.h"
#include "core/text/count_text.h"

namespace quarry {

std::vector<PortScanSheet::Preset> PortScanSheet::presets() {
    return {
        {localized("Courants", "Common"), qtext(PortScanner::defaultPortsInput)},
        {QStringLiteral("Web"), qtext(PortScanner::webPortsInput)},
        {QStringLiteral("1\u20131024"), qtext(PortScanner::wideRangeInput)},
    };
}

PortScanSheet::PortScanSheet(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setFixedWidth(fixedWidth);
    fillBackground(this, Theme::panel);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(16);
    stack->addWidget(new PlainLabel(localized("Analyser les ports", "Scan Ports"),
                                    uiFont(15, QFont::DemiBold), toQColor(Theme::text)));
    m_subtitle = new PlainLabel({}, uiFont(11.5), toQColor(Theme::textDim));
    stack->addWidget(m_subtitle);
    stack->addWidget(new SectionHeader(QStringLiteral("Ports")));

    auto* chips = new QHBoxLayout;
    tightLayout(chips, 4);
    for (const auto& preset : presets()) {
        auto* chip = new ChoiceChip(preset.title);
        const QString ports = preset.ports;
        connect(chip, &ChoiceChip::clicked, this, [this, ports] {
            m_model.inputs().setPortsInput(ports.toStdString());
            setError(std::nullopt);
        });
        m_chips.push_back(chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    stack->addLayout(chips);
    new ChoiceGroup({m_chips.begin(), m_chips.end()}, ChoiceGroup::Arrows::move, this);

    m_field = new CommitField(QString::fromStdString(model.inputs().portsInput()),
                              QStringLiteral("22, 80, 443, 8000-8100"), true);
    connect(m_field, &CommitField::committed, this, [this](const QString& text) {
        m_model.inputs().setPortsInput(text.toStdString());
        setError(std::nullopt);
    });
    stack->addWidget(m_field);
    m_hint = new PlainLabel({}, uiFont(11), toQColor(Theme::textFaint));
    stack->addWidget(m_hint);

    m_banners = sheetCheckBox(
        localized("Lire les titres HTTP et bannières SSH", "Read HTTP titles and SSH banners"),
        uiFont(11.5), toQColor(Theme::text));
    // Tab leaves the port field for the box, and the field commits as it loses the focus.
    m_banners->setFocusPolicy(Qt::TabFocus);
    FocusRing::attach(m_banners, 4);
    connect(m_banners, &QCheckBox::toggled, this,
            [this](bool checked) { m_model.inputs().setFetchBanners(checked); });
    stack->addWidget(m_banners, 0, Qt::AlignLeft); // as wide as it reads: the ring fits it

    auto* buttons = new QHBoxLayout;
    tightLayout(buttons, 8);
    QPushButton* cancel = standardButton(localized("Annuler", "Cancel"));
    auto closeSheet = [this] {
        m_model.presentation().setPresented(Presentation::portScan, false);
    };
    connect(cancel, &QPushButton::clicked, this, closeSheet);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    m_start = new TextButton(localized("Lancer l'analyse", "Start Scan"));
    m_start->setSymbol("scope");
    m_start->setProminent(true);
    connect(m_start, &TextButton::clicked, this, &PortScanSheet::start);
    buttons->addWidget(m_start);
    stack->addLayout(buttons);

    auto* keys = new SheetKeys(this);
    keys->setDefaultAction([this] {
        if (m_start->isEnabled()) {
            start();
        }
    });
    keys->setCancelAction(closeSheet);

    connect(&model.inputs(), &SheetInputs::portsInputChanged, this, &PortScanSheet::refresh);
    connect(&model.inputs(), &SheetInputs::fetchBannersChanged, this, &PortScanSheet::refresh);
    connect(&model.inputs(), &SheetInputs::portScanTargetsChanged, this, &PortScanSheet::refresh);
    refresh();
}

void PortScanSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The sheet opens ready for a typed list, which replaces the one shown.
    if (!event->spontaneous() && !focusWidget()) {
        m_field->setFocus(Qt::OtherFocusReason);
        m_field->selectAllFromStart();
    }
}

void PortScanSheet::start() {
    // The field's text counts once committed: Return in the field commits before it gets here.
    if (!m_model.startPortScan()) {
        setError(localized("Liste invalide. Exemple : 22, 80, 443, 8000-8100",
                           "Invalid list. Example: 22, 80, 443, 8000-8100"));
    }
}

void PortScanSheet::setError(std::optional<QString> error) {
    m_error = std::move(error);
    refresh();
}

void PortScanSheet::refresh() {
    const auto targets = static_cast<long long>(m_model.inputs().portScanTargets().size());
    m_subtitle->setText(QString::fromStdString(Format::count(targets, L("appareil", "device"))) +
                        localized(" · connexions TCP directes, sans privilèges",
                                  " · direct unprivileged TCP connections"));
    const QString input = QString::fromStdString(m_model.inputs().portsInput());
    const auto presetList = presets();
    for (std::size_t i = 0; i < m_chips.size(); ++i) {
        m_chips[i]->setSelected(input == presetList[i].ports);
    }
    m_field->setValue(input);

    QPalette palette = m_hint->palette();
    if (m_error) {
        m_hint->setText(*m_error);
        palette.setColor(QPalette::WindowText, toQColor(Theme::danger));
        m_hint->setVisible(true);
    } else if (const auto ports = PortScanner::parsePorts(m_model.inputs().portsInput())) {
        m_hint->setText(
            QString::fromStdString(Format::count(static_cast<long long>(ports->size()), "port")) +
            localized(" par appareil", " per device"));
        palette.setColor(QPalette::WindowText, toQColor(Theme::textFaint));
        m_hint->setVisible(true);
    } else {
        m_hint->clear();
        m_hint->setVisible(false); // the line takes no space
    }
    m_hint->setPalette(palette);

    {
        const QSignalBlocker blocker(m_banners);
        m_banners->setChecked(m_model.inputs().fetchBanners());
    }
    m_start->setEnabled(targets > 0);
    if (QWidget* top = window(); top != this) {
        top->adjustSize();
    }
    adjustSize();
}

} // namespace quarry
