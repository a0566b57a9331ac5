#include "app/views/sheets/preferences_view.h"

#include "app/model/run/scan_controller.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "app/model/app_model.h"
#include "app/updater/kettle_updater.h"
#include "app/views/controls/field_row.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/controls/rule.h"
#include "app/views/controls/section_header.h"
#include "app/views/controls/text_button.h"
#include "app/views/fonts.h"
#include "app/views/sheets/sheet_parts.h"
#include "app/views/theme_color.h"
#include "core/model/localization.h"
#include "core/model/rescan_interval.h"
#include "core/model/scan_profile.h"

namespace quarry {

namespace {

constexpr int kLabelColumn = 130;
constexpr int kPickerWidth = 160;
constexpr qreal kPickerRadius = 2; // the corners of the style's drop-down lists
constexpr qreal kToggleRadius = 3;

template <typename E> QComboBox* picker() {
    auto* combo = new QComboBox;
    combo->setFont(uiFont(12));
    combo->setFixedSize(kPickerWidth, 24);
    FocusRing::attach(combo, kPickerRadius);
    for (const auto value : allCases<E>()) {
        combo->addItem(QString::fromStdString(label(value)));
    }
    return combo;
}

template <typename E> int indexOf(E value) {
    const auto cases = allCases<E>();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (cases[i] == value) {
            return int(i);
        }
    }
    return 0;
}

template <typename E> E caseAt(int index) {
    const auto cases = allCases<E>();
    return cases[std::size_t(std::clamp(index, 0, int(cases.size()) - 1))];
}

QCheckBox* toggle(const QString& text) {
    QCheckBox* box = sheetCheckBox(text, uiFont(11.5), toQColor(Theme::text));
    box->setFocusPolicy(Qt::StrongFocus); // a window of its own: the keyboard reaches it
    FocusRing::attach(box, kToggleRadius);
    return box;
}

} // namespace

PreferencesView::PreferencesView(AppModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    setFixedWidth(minimumFrame.width());
    fillBackground(this, Theme::panel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();

    for (auto signal :
         {&ScanSettings::defaultProfileChanged, &ScanSettings::rescanIntervalChanged}) {
        connect(&model.scan().settings(), signal, this, &PreferencesView::sync);
    }
    connect(&model.scan().list(), &HostListView::showDeadHostsChanged, this,
            &PreferencesView::sync);
    connect(&model.presentation(), &WindowPresentation::showSidebarChanged, this,
            &PreferencesView::sync);
    connect(&model.presentation(), &WindowPresentation::showInspectorChanged, this,
            &PreferencesView::sync);
    connect(&model.updater(), &KettleUpdater::autoCheckOnLaunchChanged, this,
            &PreferencesView::sync);
    // Queued: the change usually comes from this window's own language picker, which must
    // finish its signal before it is replaced.
    connect(&model, &AppModel::languageChanged, this, &PreferencesView::rebuild,
            Qt::QueuedConnection);
}

std::vector<QWidget*> PreferencesView::controls() const {
    return {m_profile, m_rescan,    m_language,    m_deadHosts,
            m_sidebar, m_inspector, m_launchCheck, m_checkNow};
}

// The control that has the keys keeps them through a rebuild (the language picker through the
// change of language it makes), its ring shown as it was.
void PreferencesView::rebuild() {
    const std::vector<QWidget*> before = m_content ? controls() : std::vector<QWidget*>();
    const QWidget* focused = window()->focusWidget();
    const auto kept = std::find(before.begin(), before.end(), focused);
    const bool ringed = kept != before.end() && FocusRing::shownFor(*kept);

    QWidget* fresh = makeContent();
    if (m_content) {
        delete layout()->replaceWidget(m_content, fresh);
        delete m_content;
    } else {
        layout()->addWidget(fresh);
    }
    m_content = fresh;
    sync();
    if (kept != before.end()) {
        controls()[std::size_t(kept - before.begin())]->setFocus(ringed ? Qt::TabFocusReason
                                                                        : Qt::OtherFocusReason);
    }
}

QWidget* PreferencesView::makeContent() {
    auto* content = new QWidget;
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(14);

    // Scan
    auto* scan = new QVBoxLayout;
    tightLayout(scan, 6);
    scan->addWidget(new SectionHeader(QStringLiteral("Scan")));
    m_profile = picker<ScanProfile>();
    connect(m_profile, &QComboBox::activated, this, [this](int index) {
        m_model.scan().settings().chooseProfile(caseAt<ScanProfile>(index));
    });
    scan->addWidget(
        new FieldRow(localized("Profil par défaut", "Default profile"), kLabelColumn, m_profile));
    m_description = wrappingLabel({}, uiFont(10.5), toQColor(Theme::textFaint));
    m_description->setContentsMargins(kLabelColumn + 8, 0, 0, 0);
    scan->addWidget(m_description);
    m_rescan = picker<RescanInterval>();
    connect(m_rescan, &QComboBox::activated, this, [this](int index) {
        m_model.scan().settings().chooseRescanInterval(caseAt<RescanInterval>(index));
    });
    scan->addWidget(
        new FieldRow(localized("Rescan automatique", "Auto-rescan"), kLabelColumn, m_rescan));
    stack->addLayout(scan);
    stack->addWidget(horizontalRule());

    // Display
    auto* display = new QVBoxLayout;
    tightLayout(display, 6);
    display->addWidget(new SectionHeader(localized("Affichage", "Display")));
    m_language = picker<AppLanguage>();
    connect(m_language, &QComboBox::activated, this,
            [this](int index) { m_model.setLanguage(caseAt<AppLanguage>(index)); });
    display->addWidget(new FieldRow(localized("Langue", "Language"), kLabelColumn, m_language));
    m_deadHosts =
        toggle(localized("Afficher les adresses sans réponse", "Show non-responding addresses"));
    connect(m_deadHosts, &QCheckBox::toggled, this,
            [this](bool on) { m_model.scan().list().chooseShowDeadHosts(on); });
    m_sidebar = toggle(localized("Barre latérale", "Sidebar"));
    connect(m_sidebar, &QCheckBox::toggled, this,
            [this](bool on) { m_model.presentation().setShowSidebar(on); });
    m_inspector = toggle(localized("Fiche de l'appareil", "Device Inspector"));
    connect(m_inspector, &QCheckBox::toggled, this,
            [this](bool on) { m_model.presentation().setShowInspector(on); });
    display->addWidget(m_deadHosts);
    display->addWidget(m_sidebar);
    display->addWidget(m_inspector);
    stack->addLayout(display);
    stack->addWidget(horizontalRule());

    // Updates
    auto* updates = new QVBoxLayout;
    tightLayout(updates, 6);
    updates->addWidget(new SectionHeader(localized("Mises à jour", "Updates")));
    auto* row = new QHBoxLayout;
    tightLayout(row, 12);
    m_launchCheck =
        toggle(localized("Vérifier les mises à jour au lancement", "Check for updates on launch"));
    connect(m_launchCheck, &QCheckBox::toggled, this,
            [this](bool on) { m_model.updater().setAutoCheckOnLaunch(on); });
    row->addWidget(m_launchCheck);
    row->addStretch(1);
    auto* checkNow = new TextButton(localized("Vérifier maintenant…", "Check Now…"));
    checkNow->setSymbol("arrow.triangle.2.circlepath");
    checkNow->setCompact(true);
    checkNow->setFocusPolicy(Qt::StrongFocus);
    FocusRing::attach(checkNow, TextButton::cornerRadius);
    m_checkNow = checkNow;
    connect(checkNow, &TextButton::clicked, this, [this] {
        m_model.presentation().setPresented(Presentation::updater, true);
        m_model.updater().checkForUpdates(false);
    });
    row->addWidget(checkNow);
    updates->addLayout(row);
    stack->addLayout(updates);
    stack->addWidget(horizontalRule());

    // Privacy
    auto* privacy = new QVBoxLayout;
    tightLayout(privacy, 6);
    privacy->addWidget(new SectionHeader(localized("Confidentialité", "Privacy")));
    privacy->addWidget(wrappingLabel(
        localized("Quarrymap n'envoie aucune donnée de votre réseau : pas de télémétrie, pas de "
                  "compte. La base des fabricants (registre IEEE) est embarquée.",
                  "Quarrymap never sends your network data: no telemetry, no account. The vendor "
                  "database (IEEE registry) is bundled offline."),
        uiFont(11), toQColor(Theme::textDim)));
    stack->addLayout(privacy);
    stack->addStretch(1);
    return content;
}

void PreferencesView::sync() {
    const QSignalBlocker profile(m_profile);
    const QSignalBlocker rescan(m_rescan);
    const QSignalBlocker language(m_language);
    const QSignalBlocker dead(m_deadHosts);
    const QSignalBlocker sidebar(m_sidebar);
    const QSignalBlocker inspector(m_inspector);
    const QSignalBlocker launch(m_launchCheck);
    const ScanController& scan = m_model.scan();
    m_profile->setCurrentIndex(indexOf(scan.settings().defaultProfile()));
    m_description->setText(QString::fromStdString(description(scan.settings().defaultProfile())));
    m_rescan->setCurrentIndex(indexOf(scan.settings().rescanInterval()));
    m_language->setCurrentIndex(indexOf(m_model.language()));
    m_deadHosts->setChecked(scan.list().showDeadHosts());
    m_sidebar->setChecked(m_model.presentation().showSidebar());
    m_inspector->setChecked(m_model.presentation().showInspector());
    m_launchCheck->setChecked(m_model.updater().autoCheckOnLaunch());
    fitHeight();
}

void PreferencesView::fitHeight() {
    layout()->activate();
    setFixedHeight(std::max(minimumFrame.height(), layout()->totalHeightForWidth(width())));
}

} // namespace quarry
