#include "app/views/window/welcome_view.h"

#include <QEvent>

#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "app/views/controls/focus_ring.h"
#include "app/views/controls/keyboard_group.h"
#include "app/views/controls/line_limited_label.h"
#include "app/views/controls/outside_text.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/radar_view.h"
#include "app/views/controls/text_button.h"
#include "app/views/display_refresh.h"
#include "app/views/flow_layout.h"
#include "app/views/fonts.h"
#include "app/views/key_text.h"
#include "app/views/symbols.h"
#include "app/views/text.h"
#include "app/views/theme_color.h"
#include "core/model/localization.h"
#include "core/text/count_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace quarry {

namespace {

// One symbol at its design size, in a colour.
class SymbolMark : public QWidget {
public:
    SymbolMark(std::string name, qreal size, QColor color)
        : m_name(std::move(name)), m_size(size), m_color(color) {
        setFixedSize(symbolBox(size).toSize());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        drawSymbol(painter, rect(), m_name, m_size, m_color);
    }

private:
    std::string m_name;
    qreal m_size;
    QColor m_color;
};

// A rounded, translucent fill behind its content.
class RoundedBackground : public QWidget {
public:
    RoundedBackground(qreal radius, QColor fill) : m_radius(radius), m_fill(fill) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(path, m_fill);
    }

private:
    qreal m_radius;
    QColor m_fill;
};

constexpr int kGap = 22;
constexpr int kSubtitleLines = 4;

// The room above a part of the column: none while that part is hidden.
int gapHeight(bool shown) {
    return shown ? kGap : 0;
}

QSpacerItem* gap(bool shown) {
    return new QSpacerItem(0, gapHeight(shown), QSizePolicy::Minimum, QSizePolicy::Preferred);
}

// The local-network warning of the run, shown once however many warnings there are.
const ScanWarning* localNetworkWarning(const ScanController& scan) {
    const auto& warnings = scan.progress().warnings();
    const auto it = std::find_if(warnings.begin(), warnings.end(), [](const ScanWarning& warning) {
        return warning.kind() == ScanWarning::Kind::localNetworkDenied;
    });
    return it == warnings.end() ? nullptr : &*it;
}

} // namespace

WelcomeView::WelcomeView(AppModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setObjectName(QStringLiteral("WelcomeView"));
    // The rows take the whole width, so that the buttons and the hints can wrap onto a second
    // line of their own when the list area is narrow; the stretches centre the column. The gaps
    // between its parts give way first when the window is too low for everything.
    auto* column = new QVBoxLayout(this);
    column->setSpacing(0);
    column->addStretch(1);

    m_radar = new RadarView(132);
    auto* radarBox = new QVBoxLayout;
    radarBox->setContentsMargins(0, 0, 0, 4);
    radarBox->addWidget(m_radar, 0, Qt::AlignHCenter);
    column->addLayout(radarBox);
    column->addSpacerItem(gap(true));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    m_title = new PlainLabel({}, uiFont(20, QFont::DemiBold), toQColor(Theme::text));
    m_title->setAlignment(Qt::AlignCenter);
    // It repeats the range as typed, which may hold no room to break (a comma list): it wraps
    // anywhere rather than widen the window, and ends in "…" past the lines that leave the
    // smallest window room for the rest of the column.
    m_subtitle = new LineLimitedLabel({}, kSubtitleLines);
    m_subtitle->setFont(uiFont(12.5));
    QPalette subtitleColours = m_subtitle->palette();
    subtitleColours.setColor(QPalette::WindowText, toQColor(Theme::textDim));
    m_subtitle->setPalette(subtitleColours);
    m_subtitle->setAlignment(Qt::AlignCenter);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    column->addLayout(texts);

    m_gapBeforeButtons = gap(true);
    column->addSpacerItem(m_gapBeforeButtons);
    column->addWidget(makeButtonRow());
    // Centred by stretches rather than by alignment, so that the box's wrapped detail gets the
    // height it needs at the box's own width.
    m_gapBeforeWarning = gap(true);
    column->addSpacerItem(m_gapBeforeWarning);
    auto* warningRow = new QHBoxLayout;
    warningRow->addStretch(1);
    warningRow->addWidget(makeWarningBox());
    warningRow->addStretch(1);
    column->addLayout(warningRow);
    column->addSpacerItem(gap(true));
    column->addWidget(makeHintRow());
    column->addStretch(1);

    auto& scan = m_model.scan();
    // It counts the addresses probed: at most once a frame.
    auto* refreshLater = new DisplayRefresh(this, [this] { refresh(); });
    for (auto signal : {&RunProgress::stateChanged, &RunProgress::phaseChanged}) {
        connect(&scan.progress(), signal, refreshLater, &DisplayRefresh::request);
    }
    for (auto signal : {&ScanSettings::rangeInputChanged, &ScanSettings::importedTargetsChanged}) {
        connect(&scan.settings(), signal, refreshLater, &DisplayRefresh::request);
    }
    for (auto signal : {&RunProgress::warningsChanged, &RunProgress::canStartChanged}) {
        connect(&scan.progress(), signal, refreshLater, &DisplayRefresh::request);
    }
    refresh();
}

QWidget* WelcomeView::makeButtonRow() {
    m_buttonRow = new QWidget;
    auto* row = new FlowLayout(m_buttonRow, 10);
    row->setRowsCentred(true);
    m_scanButton = new TextButton;
    m_scanButton->setObjectName(QStringLiteral("welcomeScan"));
    m_scanButton->setSymbol("dot.radiowaves.left.and.right");
    m_scanButton->setProminent(true);
    // Its title ends with the range as typed, which may be longer than the view is wide.
    m_scanButton->setTitleElides(true);
    m_openButton = new TextButton(qtext(L("Ouvrir un scan…", "Open Scan…")));
    m_openButton->setObjectName(QStringLiteral("welcomeOpen"));
    m_openButton->setSymbol("folder");
    m_importButton = new TextButton(qtext(L("Importer des cibles…", "Import Targets…")));
    m_importButton->setObjectName(QStringLiteral("welcomeImport"));
    m_importButton->setSymbol("doc.text");
    row->addWidget(m_scanButton);
    row->addWidget(m_openButton);
    row->addWidget(m_importButton);
    // Each is a Tab stop, pressed with Space or Return, its ring shown when the keys reach it.
    std::vector<QAbstractButton*> buttons{m_scanButton, m_openButton, m_importButton};
    for (QAbstractButton* button : buttons) {
        FocusRing::attach(button, TextButton::cornerRadius);
    }
    (new KeyboardGroup(KeyboardGroup::TabStops::each, nullptr, this))->setItems(buttons);
    connect(m_scanButton, &TextButton::clicked, this, [this] {
        const bool hadKeys = m_scanButton->hasFocus();
        m_model.presentation().commitRangeEdit();
        m_model.startScan();
        // The button goes with the run's start: the keys go to the run, not to whatever
        // follows it in the window.
        if (hadKeys && m_model.scan().progress().state().isScanning()) {
            emit scanKeysReleased();
        }
    });
    connect(m_openButton, &TextButton::clicked, this,
            [this] { m_model.documents().openSnapshotPanel(); });
    connect(m_importButton, &TextButton::clicked, this,
            [this] { m_model.documents().importTargetsPanel(); });
    return m_buttonRow;
}

QWidget* WelcomeView::makeWarningBox() {
    m_warningBox = new RoundedBackground(8, toQColor(Theme::accent, 0.08));
    m_warningBox->setMaximumWidth(440);
    auto* column = new QVBoxLayout(m_warningBox);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    titleRow->addStretch();
    titleRow->addWidget(
        new SymbolMark("exclamationmark.triangle.fill", 11.5, toQColor(Theme::accent)));
    m_warningLabel = new PlainLabel({}, uiFont(11.5, QFont::DemiBold), toQColor(Theme::accent));
    titleRow->addWidget(m_warningLabel);
    titleRow->addStretch();
    column->addLayout(titleRow);
    m_warningDetail = new PlainLabel({}, uiFont(11), toQColor(Theme::textDim));
    m_warningDetail->setAlignment(Qt::AlignCenter);
    m_warningDetail->setWordWrap(true);
    column->addWidget(m_warningDetail);
    return m_warningBox;
}

QWidget* WelcomeView::makeHintRow() {
    auto* hints = new QWidget;
    auto* row = new FlowLayout(hints, 18);
    row->setContentsMargins(0, 8, 0, 0);
    row->setRowsCentred(true);
    row->addWidget(shortcutHint(keyTextFromGlyphs(u"⌘R"), qtext(L("Scanner", "Scan"))));
    row->addWidget(shortcutHint(keyTextFromGlyphs(u"⌘F"), qtext(L("Rechercher", "Find"))));
    row->addWidget(shortcutHint(keyTextFromGlyphs(u"⌥⌘I"), qtext(L("Fiche", "Inspector"))));
    row->addWidget(shortcutHint(keyTextFromGlyphs(u"⌘P"), qtext(L("Ports", "Ports"))));
    row->addWidget(shortcutHint(keyTextFromGlyphs(u"⌘E"), qtext(L("Exporter", "Export"))));
    return hints;
}

QWidget* WelcomeView::shortcutHint(const QString& keys, const QString& caption) {
    auto* hint = new QWidget;
    auto* row = new QHBoxLayout(hint);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(5);
    auto* cap = new RoundedBackground(3.5, whiteAt(0.08));
    auto* capLayout = new QHBoxLayout(cap);
    capLayout->setContentsMargins(5, 2, 5, 2);
    capLayout->addWidget(new PlainLabel(keys, uiFont(10, QFont::DemiBold, FontDesign::monospaced),
                                        toQColor(Theme::text)));
    row->addWidget(cap, 0, Qt::AlignVCenter);
    row->addWidget(new PlainLabel(caption, uiFont(11), toQColor(Theme::textFaint)), 0,
                   Qt::AlignVCenter);
    return hint;
}

std::string WelcomeView::subtitle(const ScanController& scan) {
    const auto& state = scan.progress().state();
    const auto range = shownUtf8(scan.settings().rangeInput());
    if (state.isScanning()) {
        if (scan.progress().phase() == ScanPhase::discovery) {
            const auto scanned = std::to_string(state.scanned);
            const auto total = std::to_string(state.total);
            return L(scanned + " adresses sondées sur " + total,
                     scanned + " of " + total + " addresses probed");
        }
        return label(scan.progress().phase());
    }
    if (state.kind == RunProgress::State::Kind::done) {
        // Linux has no local-network permission: what stops a scan here is a firewall or an
        // unprivileged ping that the system does not allow.
        return L("Aucun appareil n'a répondu sur " + range +
                     ". Essayez le profil Standard, ou vérifiez qu'aucun pare-feu ne bloque le "
                     "scan et que net.ipv4.ping_group_range inclut votre groupe.",
                 "No device responded on " + range +
                     ". Try the Standard profile, or check that no firewall blocks the scan and "
                     "that net.ipv4.ping_group_range includes your group.");
    }
    if (const auto& imported = scan.settings().importedTargets()) {
        const auto count =
            Format::count(static_cast<long long>(imported->targets.size()), L("cible", "target"));
        return count + L(" depuis ", " from ") + imported->url.filename().string();
    }
    if (!range.empty()) {
        return L("Les appareils de " + range + " apparaîtront ici au fil de la découverte.",
                 "Devices on " + range + " will appear here as they are discovered.");
    }
    return L("Choisissez un réseau dans la barre haute, ou saisissez une plage d'adresses.",
             "Choose a network in the top bar, or enter an address range.");
}

std::string WelcomeView::scanButtonTitle(const ScanController& scan) {
    return L("Scanner ", "Scan ") + (scan.settings().importedTargets()
                                         ? L("la liste", "list")
                                         : shownUtf8(scan.settings().rangeInput()));
}

QString WelcomeView::titleText() const {
    return m_title->text();
}

QString WelcomeView::subtitleText() const {
    return m_subtitle->fullText();
}

bool WelcomeView::showsWarning() const {
    return !m_warningBox->isHidden();
}

void WelcomeView::refresh() {
    // Behind the list it waits to be shown: a run's counts would change its sentence, and lay
    // it out, at every frame for nobody.
    if (isHidden()) {
        m_stale = true;
        return;
    }
    m_stale = false;
    const auto& scan = m_model.scan();
    const bool scanning = scan.progress().state().isScanning();
    m_radar->setActive(scanning);
    m_title->setText(scanning ? qtext(L("Découverte en cours", "Discovering Devices"))
                              : QStringLiteral("Quarrymap"));
    m_subtitle->setFullText(qtext(subtitle(scan)));
    m_buttonRow->setVisible(!scanning);
    m_gapBeforeButtons->changeSize(0, gapHeight(!scanning), QSizePolicy::Minimum,
                                   QSizePolicy::Preferred);
    m_scanButton->setTitle(qtext(scanButtonTitle(scan)));
    m_scanButton->setEnabled(scan.progress().canStart());

    const auto* warning = localNetworkWarning(scan);
    if (warning) {
        m_warningLabel->setText(qtext(warning->label()));
        m_warningDetail->setText(qtext(warning->detail()));
    }
    m_warningBox->setVisible(warning != nullptr);
    m_gapBeforeWarning->changeSize(0, gapHeight(warning != nullptr), QSizePolicy::Minimum,
                                   QSizePolicy::Preferred);
    layout()->invalidate();
}

bool WelcomeView::event(QEvent* event) {
    if (event->type() == QEvent::ShowToParent && m_stale) {
        refresh();
    }
    return QWidget::event(event);
}

void WelcomeView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), toQColor(Theme::background));
}

} // namespace quarry
