#include "app/views/sheets/update_sheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/model/app_model.h"
#include "app/updater/app_version.h"
#include "app/updater/kettle_updater.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/radar_view.h"
#include "app/views/controls/rounded_box.h"
#include "app/views/controls/rule.h"
#include "app/views/controls/section_header.h"
#include "app/views/controls/spinner.h"
#include "app/views/controls/symbol_view.h"
#include "app/views/controls/text_button.h"
#include "app/views/fonts.h"
#include "app/views/sheets/app_emblem.h"
#include "app/views/sheets/sheet_keys.h"
#include "app/views/sheets/sheet_parts.h"
#include "app/views/theme_color.h"

namespace quarry {

namespace {

using Kind = UpdaterState::Kind;

constexpr int kNotesMin = 80;
constexpr int kNotesMax = 160;
constexpr int kNotesPadding = 10;

// A row of a symbol or spinner and a text, with its padding above and below.
QWidget* statusRow(QWidget* lead, QWidget* text, int padding) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, padding, 0, padding);
    row->setSpacing(10);
    row->addWidget(lead, 0, Qt::AlignVCenter);
    row->addWidget(text, 1, Qt::AlignVCenter);
    return holder;
}

QWidget* releaseLine(const ReleaseInfo& release) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    tightLayout(row, 8);
    row->addWidget(new SymbolView("arrow.down.circle.fill", 14, toQColor(Theme::accent)), 0,
                   Qt::AlignVCenter);
    row->addWidget(
        new PlainLabel(localized("Nouvelle version disponible : v", "New version available: v") +
                           QString::fromStdString(release.version),
                       uiFont(13, QFont::DemiBold), toQColor(Theme::text)),
        0, Qt::AlignVCenter);
    if (release.build) {
        row->addWidget(new PlainLabel(QStringLiteral("(%1)").arg(qlonglong(*release.build)),
                                      uiFont(11, QFont::Normal, FontDesign::monospaced),
                                      toQColor(Theme::textFaint)),
                       0, Qt::AlignVCenter);
    }
    row->addStretch(1);
    return holder;
}

// The notes in a box that scrolls past 160 points and is never lower than 80.
QWidget* notesBox(const QString& notes) {
    auto* box = new RoundedBox(whiteAt(0.04), 6);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(kNotesPadding, kNotesPadding, kNotesPadding, kNotesPadding);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("notesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    QLabel* text = wrappingLabel(notes, uiFont(11.5), toQColor(Theme::textDim));
    text->setObjectName(QStringLiteral("notes"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    text->setAutoFillBackground(false);
    scroll->setWidget(text);
    const int width = UpdateSheet::fixedWidth - 40 - 2 * kNotesPadding;
    const int height = std::clamp(text->heightForWidth(width), kNotesMin, kNotesMax);
    scroll->setFixedHeight(height);
    layout->addWidget(scroll);
    return box;
}

} // namespace

UpdateSheet::UpdateSheet(AppModel& model, std::function<void()> close, QWidget* parent)
    : QWidget(parent), m_model(model), m_close(std::move(close)) {
    setFixedWidth(fixedWidth);
    fillBackground(this, Theme::panel);
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(20, 20, 20, 20);
    m_stack->setSpacing(16);
    m_stack->addWidget(makeHeader());
    m_stack->addWidget(horizontalRule());
    m_status = new QWidget;
    m_stack->addWidget(m_status);
    m_stack->addWidget(horizontalRule());

    auto* bottom = new QWidget;
    m_bottom = new QHBoxLayout(bottom);
    tightLayout(m_bottom, 8);
    KettleUpdater& updater = model.updater();
    m_autoCheck = sheetCheckBox(
        localized("Vérifier automatiquement au lancement", "Automatically check on launch"),
        uiFont(11), toQColor(Theme::textDim));
    m_autoCheck->setChecked(updater.autoCheckOnLaunch());
    connect(m_autoCheck, &QCheckBox::toggled, &updater, &KettleUpdater::setAutoCheckOnLaunch);
    connect(&updater, &KettleUpdater::autoCheckOnLaunchChanged, m_autoCheck, [this] {
        const QSignalBlocker blocker(m_autoCheck);
        m_autoCheck->setChecked(m_model.updater().autoCheckOnLaunch());
    });
    m_bottom->addWidget(m_autoCheck);
    m_bottom->addStretch(1);
    m_buttons = new QWidget;
    m_bottom->addWidget(m_buttons);
    m_stack->addWidget(bottom);
    // When the checkbox and the buttons do not fit on one line, the buttons go below it.
    auto* wrapped = new QWidget;
    m_wrapped = new QHBoxLayout(wrapped);
    tightLayout(m_wrapped, 8);
    m_wrapped->addStretch(1);
    m_stack->addWidget(wrapped);
    m_wrappedRow = wrapped;

    m_keys = new SheetKeys(this);
    connect(&updater, &KettleUpdater::stateChanged, this,
            [this] { render(m_model.updater().state()); });
    render(updater.state());
}

QString UpdateSheet::percentText(double fraction) {
    return QString::number(std::lround(fraction * 100)) + QStringLiteral("%");
}

QWidget* UpdateSheet::makeHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    tightLayout(row, 14);
    m_emblem = new AppEmblem(48, 12, 36);
    row->addWidget(m_emblem, 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    tightLayout(column, 3);
    column->addWidget(new PlainLabel(localized("Mises à jour de Quarrymap", "Quarrymap Updates"),
                                     uiFont(15, QFont::DemiBold), toQColor(Theme::text)));
    column->addWidget(new PlainLabel(localized("Version installée : ", "Installed version: ") +
                                         versionLabel(AppVersion::current()),
                                     uiFont(11.5, QFont::Normal, FontDesign::monospaced),
                                     toQColor(Theme::textDim)));
    row->addLayout(column, 1);
    return header;
}

QWidget* UpdateSheet::makeStatus(const UpdaterState& state) {
    switch (state.kind()) {
    case Kind::idle:
        return statusRow(
            new SymbolView("arrow.triangle.2.circlepath", 14, toQColor(Theme::textDim)),
            new PlainLabel(localized("Prêt à vérifier la disponibilité d'une mise à jour.",
                                     "Ready to check for available updates."),
                           uiFont(12), toQColor(Theme::textDim)),
            8);
    case Kind::checking:
        return statusRow(new Spinner,
                         new PlainLabel(localized("Recherche de mises à jour en cours…",
                                                  "Checking for updates…"),
                                        uiFont(12), toQColor(Theme::text)),
                         8);
    case Kind::upToDate: {
        auto* texts = new QWidget;
        auto* column = new QVBoxLayout(texts);
        tightLayout(column, 2);
        column->addWidget(
            new PlainLabel(localized("Quarrymap est à jour (v", "Quarrymap is up to date (v") +
                               QString::fromStdString(state.text()) + QStringLiteral(")."),
                           uiFont(12.5, QFont::DemiBold), toQColor(Theme::text)));
        column->addWidget(new PlainLabel(localized("Vous utilisez la dernière version disponible.",
                                                   "You are running the latest available version."),
                                         uiFont(11), toQColor(Theme::textDim)));
        return statusRow(new SymbolView("checkmark.circle.fill", 16, toQColor(Theme::alive)), texts,
                         8);
    }
    case Kind::updateAvailable: {
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        tightLayout(column, 10);
        const ReleaseInfo release = state.release().value_or(ReleaseInfo{});
        column->addWidget(releaseLine(release));
        const std::string notes = release.notes();
        if (!notes.empty()) {
            column->addWidget(new SectionHeader(localized("Notes de version", "Release Notes")));
            column->addWidget(notesBox(QString::fromStdString(notes)));
        }
        return holder;
    }
    case Kind::downloading: {
        auto* holder = new QWidget;
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 6, 0, 6);
        column->setSpacing(8);
        auto* line = new QHBoxLayout;
        tightLayout(line, 8);
        line->addWidget(new Spinner);
        line->addWidget(
            new PlainLabel(localized("Téléchargement de la mise à jour…", "Downloading update…"),
                           uiFont(12, QFont::Medium), toQColor(Theme::text)));
        line->addStretch(1);
        QLabel* percent = new PlainLabel(percentText(state.progress()),
                                         uiFont(11, QFont::Normal, FontDesign::monospaced),
                                         toQColor(Theme::textDim));
        percent->setObjectName(QStringLiteral("percent"));
        line->addWidget(percent);
        column->addLayout(line);
        auto* bar = new QProgressBar;
        bar->setRange(0, 1000);
        bar->setValue(int(std::lround(std::clamp(state.progress(), 0.0, 1.0) * 1000)));
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Highlight, toQColor(Theme::accent));
        palette.setColor(QPalette::Base, whiteAt(0.08));
        bar->setPalette(palette);
        column->addWidget(bar);
        return holder;
    }
    case Kind::finishingCleanUp:
        return statusRow(new Spinner,
                         new PlainLabel(localized("Fin du nettoyage d'une mise à jour précédente…",
                                                  "Finishing the clean-up of an earlier update…"),
                                        uiFont(12, QFont::Medium), toQColor(Theme::text)),
                         8);
    case Kind::installing:
        return statusRow(new Spinner,
                         new PlainLabel(localized("Vérification de la signature et installation…",
                                                  "Verifying signature and installing…"),
                                        uiFont(12, QFont::Medium), toQColor(Theme::text)),
                         8);
    case Kind::failed: {
        auto* holder = new QWidget;
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 6, 0, 6);
        row->setSpacing(10);
        row->addWidget(new SymbolView("exclamationmark.triangle.fill", 15, toQColor(Theme::danger)),
                       0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        tightLayout(column, 3);
        column->addWidget(new PlainLabel(localized("Échec de la vérification ou de la mise à jour",
                                                   "Update check or installation failed"),
                                         uiFont(12, QFont::DemiBold), toQColor(Theme::text)));
        QLabel* message = wrappingLabel(QString::fromStdString(state.text()), uiFont(11),
                                        toQColor(Theme::textDim));
        message->setObjectName(QStringLiteral("message"));
        column->addWidget(message);
        row->addLayout(column, 1);
        return holder;
    }
    }
    return new QWidget;
}

QWidget* UpdateSheet::makeButtons(const UpdaterState& state) {
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    tightLayout(row, 8);
    m_keys->setDefaultAction({});
    m_keys->setCancelAction({});
    m_keys->setDismissBlocked(false);
    auto closeButton = [this, row](const QString& text, bool isDefault) {
        QPushButton* button = standardButton(text, isDefault);
        connect(button, &QPushButton::clicked, this, [this] { closeSheet(); });
        row->addWidget(button);
        return button;
    };
    const QString closeText = localized("Fermer", "Close");
    switch (state.kind()) {
    case Kind::updateAvailable: {
        closeButton(localized("Plus tard", "Later"), false);
        m_keys->setCancelAction([this] { closeSheet(); });
        // A system-wide installation cannot be replaced in place: offer the release page.
        const bool inPlace = m_model.updater().canInstallInPlace();
        auto* action =
            new TextButton(inPlace ? localized("Mettre à jour et relancer", "Update & Relaunch")
                                   : localized("Page de la version…", "Release Page…"));
        action->setObjectName(QStringLiteral("primary"));
        action->setSymbol(inPlace ? "arrow.down.circle.fill" : "globe");
        action->setProminent(true);
        if (inPlace) {
            connect(action, &TextButton::clicked, this, &UpdateSheet::install);
            m_keys->setDefaultAction([this] { install(); });
        } else {
            connect(action, &TextButton::clicked, this, &UpdateSheet::openReleasePage);
            m_keys->setDefaultAction([this] { openReleasePage(); });
        }
        row->addWidget(action);
        break;
    }
    case Kind::failed: {
        closeButton(closeText, false);
        m_keys->setCancelAction([this] { closeSheet(); });
        auto* retry = new TextButton(localized("Réessayer", "Retry"));
        retry->setObjectName(QStringLiteral("primary"));
        retry->setSymbol("arrow.clockwise");
        retry->setProminent(true);
        connect(retry, &TextButton::clicked, this, &UpdateSheet::checkAgain);
        row->addWidget(retry);
        break;
    }
    case Kind::upToDate:
    case Kind::idle: {
        auto* again = new TextButton(localized("Vérifier à nouveau", "Check Again"));
        again->setObjectName(QStringLiteral("primary"));
        again->setSymbol("arrow.triangle.2.circlepath");
        again->setCompact(true);
        connect(again, &TextButton::clicked, this, &UpdateSheet::checkAgain);
        row->addWidget(again);
        closeButton(QStringLiteral("OK"), true);
        m_keys->setDefaultAction([this] { closeSheet(); });
        break;
    }
    case Kind::checking:
        closeButton(closeText, false);
        m_keys->setCancelAction([this] { closeSheet(); });
        break;
    case Kind::finishingCleanUp:
    case Kind::downloading:
    case Kind::installing:
        closeButton(closeText, false)->setEnabled(false);
        m_keys->setDismissBlocked(true);
        break;
    }
    return holder;
}

void UpdateSheet::render(const UpdaterState& state) {
    m_shown = state;
    const Kind kind = state.kind();
    m_emblem->radar()->setActive(kind == Kind::checking || kind == Kind::finishingCleanUp ||
                                 kind == Kind::downloading || kind == Kind::installing);
    replace(m_status, makeStatus(state), m_stack);
    QWidget* buttons = makeButtons(state);
    delete m_buttons;
    m_buttons = buttons;
    const int inner = fixedWidth - 40;
    const bool fits = m_autoCheck->sizeHint().width() + 16 + buttons->sizeHint().width() <= inner;
    (fits ? m_bottom : m_wrapped)->addWidget(buttons);
    m_wrappedRow->setVisible(!fits);
    // The sheet's height follows its content.
    if (QWidget* top = window(); top != this) {
        top->adjustSize();
    }
    adjustSize();
}

void UpdateSheet::replace(QWidget*& current, QWidget* fresh, QVBoxLayout* layout) {
    delete layout->replaceWidget(current, fresh);
    delete current;
    current = fresh;
}

void UpdateSheet::closeSheet() {
    if (m_close) {
        m_close();
    }
}

void UpdateSheet::checkAgain() {
    m_model.updater().checkForUpdates(false);
}

void UpdateSheet::install() {
    if (m_shown.kind() == Kind::updateAvailable && m_shown.release()) {
        m_model.updater().downloadAndInstall(*m_shown.release());
        // One installation at a time: the button goes before the updater moves on.
        if (auto* action = m_buttons->findChild<TextButton*>(QStringLiteral("primary"))) {
            action->setEnabled(false);
        }
        m_keys->setDefaultAction({});
    }
}

void UpdateSheet::openReleasePage() {
    const auto& release = m_shown.release();
    QUrl page = release && release->htmlURL ? *release->htmlURL : QUrl();
    if (!page.isValid() || page.isEmpty()) {
        page = QUrl(QStringLiteral("https://github.com/") +
                    QString::fromStdString(m_model.updater().repo()) +
                    QStringLiteral("/releases/latest"));
    }
    m_model.desktop().opener->open(page);
}

} // namespace quarry
