#include "app/views/sheets/about_sheet.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "app/bonjour/mdns_discovery.h"
#include "app/model/app_model.h"
#include "app/updater/app_version.h"
#include "app/updater/kettle_updater.h"
#include "app/views/controls/plain_button.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/rounded_box.h"
#include "app/views/controls/rule.h"
#include "app/views/controls/symbol_view.h"
#include "app/views/fonts.h"
#include "app/views/sheets/app_emblem.h"
#include "app/views/sheets/sheet_keys.h"
#include "app/views/sheets/sheet_parts.h"
#include "app/views/theme_color.h"
#include "core/model/localization.h"

namespace quarry {

namespace {

// The version badge: dark monospaced text on an accent capsule.
class CapsuleButton : public QAbstractButton {
public:
    CapsuleButton() {
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(metrics.horizontalAdvance(text()) + 14)),
                int(std::ceil(metrics.height() + 4))};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame = QRectF(rect());
        QPainterPath path;
        path.addRoundedRect(frame, frame.height() / 2, frame.height() / 2);
        painter.fillPath(path, toQColor(Theme::accent));
        painter.setFont(font());
        painter.setPen(toQColor(Theme::background));
        painter.drawText(frame, Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

QWidget* pill(const std::string& icon, const QString& text, const QColor& tint) {
    auto* box = new RoundedBox(withOpacity(tint, 0.12), 0);
    box->setCapsule(true);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(7, 3, 7, 3);
    row->setSpacing(4);
    row->addWidget(new SymbolView(icon, 9, tint), 0, Qt::AlignVCenter);
    QLabel* label = new PlainLabel(text, uiFont(10, QFont::Medium), tint);
    label->setObjectName(QStringLiteral("pillText"));
    row->addWidget(label, 0, Qt::AlignVCenter);
    return box;
}

struct Feature {
    std::string icon;
    ThemeColor tint;
    QString title;
    QString detail;
};

// Built at each call, in the language current then.
std::vector<Feature> features() {
    return {
        {"dot.radiowaves.left.and.right", Theme::accent,
         localized("Découverte en un souffle", "Discovery in a breath"),
         localized("Un socket ICMP, une rafale espacée, la table ARP du noyau comme juge : un /24 "
                   "en une à deux secondes, sans privilèges.",
                   "One ICMP socket, a paced sweep, the kernel ARP table as arbiter: a /24 in one "
                   "to two seconds, without privileges.")},
        {"person.text.rectangle", Theme::bonjour, localized("Qui est qui", "Who is who"),
         localized("Nom DNS, NetBIOS, Bonjour et modèle matériel, fabricant par le registre IEEE "
                   "embarqué, type d'appareil estimé avec ses indices.",
                   "DNS, NetBIOS, Bonjour name and hardware model, vendor from the bundled IEEE "
                   "registry, estimated device type with clues.")},
        {"scope", Theme::tcp, localized("Ports, bannières, ping", "Ports, banners, ping"),
         localized("Analyse TCP par préréglages, titres HTTP et bannières SSH, ping en direct avec "
                   "sparkline, connexions en un clic.",
                   "Preset TCP port scans, HTTP titles and SSH banners, live ping with sparkline, "
                   "one-click connections.")},
        {"clock.arrow.2.circlepath", Theme::alive, localized("Mémoire du réseau", "Network memory"),
         localized("Noms persistants par adresse MAC, favoris, scans enregistrés et comparés "
                   "(+ nouveaux, ~ modifiés, − disparus), exports CSV/JSON/texte.",
                   "Persistent labels by MAC address, favorites, saved and compared scans (+ new, "
                   "~ changed, − gone), CSV/JSON/text exports.")},
    };
}

QWidget* featureCard(const Feature& feature) {
    auto* card = new RoundedBox(whiteAt(0.04), 8);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    const QColor tint = toQColor(feature.tint);
    auto* tile = new RoundedBox(withOpacity(tint, 0.14), 6);
    tile->setFixedSize(24, 24);
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new SymbolView(feature.icon, 13, tint), 0, Qt::AlignCenter);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    tightLayout(text, 3);
    text->addWidget(
        new PlainLabel(feature.title, uiFont(11.5, QFont::DemiBold), toQColor(Theme::text)));
    QLabel* detail = wrappingLabel(feature.detail, uiFont(10.5), toQColor(Theme::textDim));
    // Two columns 10 apart across the padded sheet, less the card's padding, tile and spacing.
    constexpr int column = (AboutSheet::fixedWidth - 2 * 22 - 10) / 2;
    fixWrappedSize(detail, column - 2 * 10 - 24 - 10);
    text->addWidget(detail);
    text->addStretch(1);
    row->addLayout(text, 1);
    return card;
}

} // namespace

AboutSheet::AboutSheet(AppModel& model, std::function<void()> openHelp, std::function<void()> close,
                       AboutStatus status, QWidget* parent)
    : QWidget(parent), m_model(model), m_openHelp(std::move(openHelp)), m_close(std::move(close)),
      m_status(std::move(status)) {
    setFixedWidth(fixedWidth);
    fillBackground(this, Theme::panel);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(22, 22, 22, 22);
    stack->setSpacing(18);
    stack->addWidget(makeHeader());
    stack->addWidget(horizontalRule());
    stack->addWidget(makeFeatures());
    stack->addWidget(horizontalRule());
    stack->addWidget(makeButtons());

    connect(&model.mdns(), &MDNSDiscovery::browsingChanged, this, &AboutSheet::refreshBonjourPill);
    connect(&model.updater(), &KettleUpdater::stateChanged, this, &AboutSheet::refreshUpdateButton);
    auto* keys = new SheetKeys(this);
    keys->setDefaultAction([this] { closeSheet(); });
}

QString AboutSheet::copiedVersionText() {
    const AppVersion& version = AppVersion::current();
    QString text = QStringLiteral("Quarrymap ") + QString::fromStdString(version.shortVersion);
    if (version.build) {
        text += QStringLiteral(" (") + QString::fromStdString(*version.build) + QStringLiteral(")");
    }
    return text;
}

QString AboutSheet::registryText(std::optional<std::size_t> entries) {
    if (!entries) {
        return localized("registre absent", "registry missing");
    }
    const QString thousands = QString::number(qulonglong(*entries / 1000));
    return thousands + localized(" k fabricants", "k vendors");
}

QAbstractButton* AboutSheet::versionBadge() const {
    return m_badge;
}

QWidget* AboutSheet::makeHeader() {
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    tightLayout(row, 18);
    auto* emblem = new AppEmblem(72, 16, 52);
    auto* shadow = new QGraphicsDropShadowEffect(emblem);
    shadow->setColor(QColor(0, 0, 0, int(0.40 * 255)));
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 4);
    emblem->setGraphicsEffect(shadow);
    row->addWidget(emblem);

    auto* column = new QVBoxLayout;
    tightLayout(column, 5);
    auto* nameRow = new QHBoxLayout;
    tightLayout(nameRow, 10);
    nameRow->addWidget(new PlainLabel(QStringLiteral("Quarrymap"), uiFont(22, QFont::DemiBold),
                                      toQColor(Theme::text)),
                       0, Qt::AlignBottom);
    m_badge = new CapsuleButton;
    m_badge->setFont(uiFont(11, QFont::DemiBold, FontDesign::monospaced));
    m_badge->setToolTip(localized("Copier la version", "Copy version"));
    connect(m_badge, &QAbstractButton::clicked, this, &AboutSheet::copyVersion);
    refreshBadge();
    // On the name's baseline, roughly: the badge's text sits a little above the name's foot.
    nameRow->addWidget(m_badge, 0, Qt::AlignBottom);
    nameRow->addStretch(1);
    column->addLayout(nameRow);

    m_pillRow = new QHBoxLayout;
    m_pillRow->setContentsMargins(0, 3, 0, 0);
    m_pillRow->setSpacing(8);
    const bool icmp = m_status.icmpAvailable && m_status.icmpAvailable();
    m_pillRow->addWidget(pill("bolt.fill",
                              icmp ? localized("ICMP natif", "Native ICMP")
                                   : localized("ICMP indisponible", "ICMP unavailable"),
                              toQColor(icmp ? Theme::alive : Theme::textFaint)));
    m_bonjourPill = new QWidget; // replaced at once
    m_pillRow->addWidget(m_bonjourPill);
    const auto entries =
        m_status.registryEntries ? m_status.registryEntries() : std::optional<std::size_t>{};
    m_pillRow->addWidget(pill("building.2", registryText(entries), toQColor(Theme::accent)));
    m_pillRow->addStretch(1);
    column->addLayout(m_pillRow);
    refreshBonjourPill();

    row->addLayout(column, 1);
    return header;
}

QWidget* AboutSheet::makeFeatures() {
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    tightLayout(column, 8);
    QFont captionFont = uiFont(10, QFont::DemiBold);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    column->addWidget(new PlainLabel(localized("CE QU'IL FAIT", "WHAT IT DOES"), captionFont,
                                     toQColor(Theme::textFaint)));
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    const auto cards = features();
    for (std::size_t i = 0; i < cards.size(); ++i) {
        grid->addWidget(featureCard(cards[i]), int(i / 2), int(i % 2));
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    return section;
}

QWidget* AboutSheet::makeButtons() {
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    tightLayout(row, 12);
    row->addStretch(1);
    m_updateButton =
        new PlainButton(PlainButton::Style::link, {}, uiFont(11.5), toQColor(Theme::textDim));
    connect(m_updateButton, &PlainButton::clicked, this, &AboutSheet::openUpdater);
    refreshUpdateButton();
    row->addWidget(m_updateButton);
    m_guideButton = new PlainButton(PlainButton::Style::link, QStringLiteral("Guide (Ctrl+?)"),
                                    uiFont(11.5), toQColor(Theme::textDim));
    m_guideButton->setSymbol("book.closed");
    connect(m_guideButton, &PlainButton::clicked, this, [this] {
        auto openHelp = m_openHelp;
        closeSheet();
        if (openHelp) {
            openHelp();
        }
    });
    row->addWidget(m_guideButton);
    QPushButton* ok = standardButton(QStringLiteral("OK"), true);
    connect(ok, &QPushButton::clicked, this, [this] { closeSheet(); });
    row->addWidget(ok);
    return buttons;
}

void AboutSheet::refreshBonjourPill() {
    const bool listening = m_model.mdns().isBrowsing();
    QWidget* fresh = pill("antenna.radiowaves.left.and.right",
                          listening ? localized("Bonjour à l'écoute", "Bonjour listening")
                                    : localized("Bonjour arrêté", "Bonjour stopped"),
                          toQColor(listening ? Theme::bonjour : Theme::textFaint));
    delete m_pillRow->replaceWidget(m_bonjourPill, fresh);
    delete m_bonjourPill;
    m_bonjourPill = fresh;
}

void AboutSheet::refreshUpdateButton() {
    const UpdaterState& state = m_model.updater().state();
    const bool available =
        state.kind() == UpdaterState::Kind::updateAvailable && state.release().has_value();
    m_updateButton->setText(available ? localized("↑ Mise à jour v", "↑ Update v") +
                                            QString::fromStdString(state.release()->version)
                                      : localized("Mises à jour…", "Check for Updates…"));
    m_updateButton->setFont(available ? uiFont(11.5, QFont::DemiBold) : uiFont(11.5));
    m_updateButton->setColour(toQColor(available ? Theme::accent : Theme::textDim));
    m_updateButton->setSymbol(available ? "arrow.down.circle.fill" : "arrow.triangle.2.circlepath");
}

void AboutSheet::refreshBadge() {
    m_badge->setText(m_copiedVersion ? localized("copié", "copied")
                                     : versionLabel(AppVersion::current()));
    m_badge->updateGeometry();
    m_badge->update();
}

void AboutSheet::copyVersion() {
    m_model.desktop().clipboard->setText(copiedVersionText());
    m_copiedVersion = true;
    refreshBadge();
    // Every click has its own timer; the first to end clears the mark.
    const int key = m_nextCopiedMarkTimer++;
    m_copiedMarkTimers[key] =
        m_model.timers().singleShot(std::chrono::milliseconds(copiedMarkMs), [this, key] {
            m_copiedMarkTimers.erase(key);
            m_copiedVersion = false;
            refreshBadge();
        });
}

void AboutSheet::openUpdater() {
    closeSheet();
    AppModel* model = &m_model;
    QTimer::singleShot(0, model, [model] {
        model->presentation().setPresented(Presentation::updater, true);
        if (model->updater().state().kind() != UpdaterState::Kind::updateAvailable) {
            model->updater().checkForUpdates(false);
        }
    });
}

void AboutSheet::closeSheet() {
    if (m_close) {
        m_close();
    }
}

} // namespace quarry
