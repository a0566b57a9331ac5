#include "app/views/chrome/status_bar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>

#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/model/text/document_date.h"
#include "app/model/window/theme.h"
#include "app/updater/app_version.h"
#include "app/updater/kettle_updater.h"
#include "app/views/chrome/chrome_text.h"
#include "app/views/chrome/comparison_popover.h"
#include "app/views/chrome/diff_chip.h"
#include "app/views/chrome/status_summary.h"
#include "app/views/chrome/warnings_popover.h"
#include "app/views/controls/outside_text.h"
#include "app/views/controls/plain_button.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/spinner.h"
#include "app/views/display_refresh.h"
#include "app/views/fonts.h"
#include "app/views/key_text.h"
#include "app/views/theme_color.h"
#include "core/model/localization.h"
#include "core/text/count_text.h"

namespace quarry {

namespace {

constexpr int kHeight = 24;

QWidget* divider() {
    auto* line = new QFrame;
    line->setFixedSize(1, 12);
    line->setAutoFillBackground(true);
    QPalette colours = line->palette();
    colours.setColor(QPalette::Window, whiteAt(0.12));
    line->setPalette(colours);
    return line;
}

QFont groupFont() {
    return uiFont(10.5, QFont::Normal, FontDesign::monospaced);
}

// "0.9.0" or "0.9.0 (42)".
QString versionText() {
    const AppVersion& version = AppVersion::current();
    QString text = qtext(version.shortVersion);
    if (version.build) {
        text += QStringLiteral(" (") + qtext(*version.build) + QStringLiteral(")");
    }
    return text;
}

} // namespace

StatusBar::StatusBar(AppModel& model, Now now, QWidget* parent)
    : LayoutBoundary(parent), m_model(model),
      m_now(now ? std::move(now) : Now([] { return std::chrono::system_clock::now(); })),
      m_spinner(new Spinner(Spinner::Look::ring, 10)),
      m_status(new PlainLabel(QString(), uiFont(11), toQColor(Theme::textDim))),
      m_countdown(new PlainLabel(QString(), groupFont(), toQColor(Theme::textFaint))),
      m_diffChip(new DiffChip), m_diffDivider(divider()),
      m_warningsChip(new PlainButton(PlainButton::Style::plain, QString(),
                                     uiFont(10.5, QFont::Medium), toQColor(Theme::accent))),
      m_warningsDivider(divider()),
      m_summary(new PlainLabel(QString(), groupFont(), toQColor(Theme::textFaint))),
      m_update(new PlainButton(PlainButton::Style::plain, QString(),
                               uiFont(10, QFont::DemiBold, FontDesign::monospaced),
                               toQColor(Theme::background))),
      m_help(new PlainButton(PlainButton::Style::plain, localized("? aide", "? help"), groupFont(),
                             toQColor(Theme::textFaint))),
      m_shortcuts(new PlainButton(PlainButton::Style::plain,
                                  keyTextFromGlyphs(u"⌘/") + localized(" raccourcis", " shortcuts"),
                                  groupFont(), toQColor(Theme::textFaint))),
      m_version(new PlainButton(PlainButton::Style::plain, QStringLiteral("v") + versionText(),
                                groupFont(), toQColor(Theme::textDim))),
      m_comparison(new ComparisonPopover(model, m_diffChip)),
      m_warningsPopover(new WarningsPopover(model, m_warningsChip)) {
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A message may be longer than the room the counts and buttons leave it.
    m_status->setElides(true);

    auto* row = new QHBoxLayout(content());
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(14);

    auto* statusGroup = new QHBoxLayout;
    statusGroup->setSpacing(6);
    statusGroup->addWidget(m_spinner);
    statusGroup->addWidget(m_status);
    row->addLayout(statusGroup);
    row->addWidget(m_countdown);
    row->addStretch(1);
    row->addWidget(m_diffChip);
    row->addWidget(m_diffDivider);
    row->addWidget(m_warningsChip);
    row->addWidget(m_warningsDivider);
    row->addWidget(m_summary);
    row->addWidget(divider());

    auto* rightGroup = new QHBoxLayout;
    rightGroup->setSpacing(12);
    m_update->setCapsule(toQColor(Theme::accent), QMarginsF(6, 1.5, 6, 1.5));
    rightGroup->addWidget(m_update);
    rightGroup->addWidget(m_help);
    rightGroup->addWidget(m_shortcuts);
    rightGroup->addWidget(m_version);
    row->addLayout(rightGroup);

    m_warningsChip->setSymbol("exclamationmark.triangle.fill", 10.5);
    m_help->setToolTip(withShortcut(localized("Guide d'utilisation", "User Guide"), u"⌘?"));
    m_shortcuts->setToolTip(
        withShortcut(localized("Raccourcis clavier", "Keyboard Shortcuts"), u"⌘/"));
    m_version->setToolTip(localized("À propos de Quarrymap ", "About Quarrymap ") + versionText());

    using P = Presentation;
    connect(m_diffChip, &QAbstractButton::clicked, this,
            [this] { m_model.presentation().setPresented(P::diff, true); });
    connect(m_warningsChip, &QAbstractButton::clicked, this,
            [this] { m_model.presentation().setPresented(P::warnings, true); });
    connect(m_update, &QAbstractButton::clicked, this,
            [this] { m_model.presentation().setPresented(P::updater, true); });
    connect(m_help, &QAbstractButton::clicked, this,
            [this] { m_model.presentation().setPresented(P::help, true); });
    connect(m_shortcuts, &QAbstractButton::clicked, this,
            [this] { m_model.presentation().setPresented(P::shortcuts, true); });
    connect(m_version, &QAbstractButton::clicked, this,
            [this] { m_model.presentation().setPresented(P::about, true); });

    m_countdownTick.setTimerType(Qt::PreciseTimer);
    m_countdownTick.setInterval(1000);
    connect(&m_countdownTick, &QTimer::timeout, this, &StatusBar::refreshCountdown);

    m_refreshLater = new DisplayRefresh(this, [this] { refresh(); });
    ScanController& scan = m_model.scan();
    for (auto signal :
         {&RunProgress::stateChanged, &RunProgress::lastErrorChanged, &RunProgress::warningsChanged,
          &RunProgress::elapsedChanged, &RunProgress::lastDurationChanged}) {
        connect(&scan.progress(), signal, m_refreshLater, &DisplayRefresh::request);
    }
    connect(&scan.hosts(), &ScanHosts::selectionChanged, m_refreshLater, &DisplayRefresh::request);
    connect(&scan.rescan(), &AutomaticRescan::nextAtChanged, m_refreshLater,
            &DisplayRefresh::request);
    connect(&scan.comparison(), &ScanComparison::diffChanged, m_refreshLater,
            &DisplayRefresh::request);
    connect(&scan.list(), &HostListView::filteredHostsChanged, m_refreshLater,
            &DisplayRefresh::request);
    connect(&m_model.status(), &StatusLine::statusMessageChanged, m_refreshLater,
            &DisplayRefresh::request);
    connect(&m_model.updater(), &KettleUpdater::stateChanged, m_refreshLater,
            &DisplayRefresh::request);
    refresh();
}

void StatusBar::refresh() {
    refreshStatus();
    refreshCountdown();
    refreshChips();
    refreshUpdate();
    m_summary->setText(qtext(statusSummary(m_model.scan())));
}

void StatusBar::refreshStatus() {
    const ScanController& scan = m_model.scan();
    m_spinner->setVisible(m_model.status().isBusy());
    m_status->setText(shownText(m_model.status().statusMessage()));
    m_status->setColour(toQColor(scan.progress().lastError() ? Theme::danger : Theme::textDim));
}

void StatusBar::refreshCountdown() {
    const auto& next = m_model.scan().rescan().nextAt();
    if (!next) {
        m_countdownTick.stop();
        m_countdown->hide();
        return;
    }
    const double remaining = std::chrono::duration<double>(*next - m_now()).count();
    m_countdown->setText(qtext(rescanCountdownText(std::max(remaining, 0.0))));
    m_countdown->show();
    if (!m_countdownTick.isActive()) {
        m_countdownTick.start();
    }
}

void StatusBar::refreshChips() {
    const ScanController& scan = m_model.scan();
    const auto& diff = scan.comparison().diff();
    if (diff) {
        m_diffChip->setCounts(diff->newCount(), diff->modifiedCount(), diff->missingCount());
        m_diffChip->setToolTip(
            localized("Comparaison avec le scan du ", "Comparison with scan from ") +
            qtext(documentDate(diff->baselineCreatedAt())));
    } else if (m_model.presentation().isPresented(Presentation::diff)) {
        m_model.presentation().setPresented(Presentation::diff, false);
    }
    m_diffChip->setVisible(diff.has_value());
    m_diffDivider->setVisible(diff.has_value());

    const auto warnings = static_cast<long long>(scan.progress().warnings().size());
    if (warnings > 0) {
        m_warningsChip->setText(qtext(Format::count(warnings, L("avertissement", "warning"))));
        m_warningsChip->updateGeometry();
    } else if (m_model.presentation().isPresented(Presentation::warnings)) {
        m_model.presentation().setPresented(Presentation::warnings, false);
    }
    m_warningsChip->setVisible(warnings > 0);
    m_warningsDivider->setVisible(warnings > 0);
}

void StatusBar::refreshUpdate() {
    const UpdaterState& state = m_model.updater().state();
    const bool available =
        state.kind() == UpdaterState::Kind::updateAvailable && state.release().has_value();
    if (available) {
        const QString version = qtext(state.release()->version);
        m_update->setText(localized("\u2191 MAJ v", "\u2191 Update v") + version);
        m_update->updateGeometry();
        m_update->setToolTip(localized("Une mise à jour (v", "An update (v") + version +
                             localized(") est disponible", ") is available"));
    }
    m_update->setVisible(available);
}

void StatusBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(Theme::panel));
    painter.fillRect(QRect(0, 0, width(), 1), toQColor(Theme::separator));
}

} // namespace quarry
