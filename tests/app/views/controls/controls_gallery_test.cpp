// Every shared control in one picture per language, for a person to look at.
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include "app/model/text/format.h"
#include "app/model/window/theme.h"
#include "app/views/controls/action_chip.h"
#include "app/views/controls/chip.h"
#include "app/views/controls/commit_field.h"
#include "app/views/controls/field_row.h"
#include "app/views/controls/icon_button.h"
#include "app/views/controls/radar_view.h"
#include "app/views/controls/scan_progress_bar.h"
#include "app/views/controls/section_header.h"
#include "app/views/controls/sparkline.h"
#include "app/views/controls/text_button.h"
#include "app/views/flow_layout.h"
#include "app/views/theme_color.h"
#include "core/model/localization.h"
#include "support/language_guard.h"
#include "support/view_snapshot.h"

namespace quarry {
namespace {

QString tr2(const char* french, const char* english) {
    return QString::fromStdString(L(french, english));
}

QWidget* row(std::initializer_list<QWidget*> widgets) {
    auto* container = new QWidget;
    auto* layout = new QHBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget* widget : widgets) {
        layout->addWidget(widget);
    }
    layout->addStretch(1);
    return container;
}

TextButton* textButton(const QString& title, std::optional<std::string> symbol,
                       bool prominent = false, bool destructive = false, bool compact = false,
                       bool enabled = true) {
    auto* button = new TextButton(title);
    button->setSymbol(std::move(symbol));
    button->setProminent(prominent);
    button->setDestructive(destructive);
    button->setCompact(compact);
    button->setEnabled(enabled);
    return button;
}

IconButton* iconButton(std::string symbol, bool active, bool enabled = true) {
    auto* button = new IconButton(std::move(symbol));
    button->setActive(active);
    button->setEnabled(enabled);
    return button;
}

// The gallery on the panel colour, as the inspector and sheets show the controls.
std::unique_ptr<QWidget> gallery() {
    auto window = std::make_unique<QWidget>();
    window->setAutoFillBackground(true);
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, toQColor(Theme::panel));
    window->setPalette(palette);
    window->setFixedWidth(560);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(10);

    layout->addWidget(new SectionHeader(tr2("Nom", "Name")));
    auto* edit = new TextButton(tr2("Modifier", "Edit"));
    edit->setCompact(true);
    layout->addWidget(new SectionHeader(tr2("Services et ports", "Services & Ports"), edit));
    layout->addWidget(new FieldRow(tr2("Fabricant", "Vendor"), 90,
                                   new QLabel(QStringLiteral("Raspberry Pi Trading Ltd"))));
    layout->addWidget(
        new FieldRow(tr2("Nom", "Name"), 90,
                     new CommitField(QString(), tr2("Nom de l'appareil", "Device name"))));
    auto* mono = new CommitField(QStringLiteral("192.168.1.0/24"), QString(), true);
    mono->setFixedWidth(200);
    layout->addWidget(new FieldRow(tr2("Plage", "Range"), 90, mono));

    layout->addWidget(row({textButton(tr2("Scanner 192.168.1.0/24", "Scan 192.168.1.0/24"),
                                      "dot.radiowaves.left.and.right", true),
                           textButton(tr2("Ouvrir un scan…", "Open Scan…"), "folder"),
                           textButton(tr2("Supprimer", "Delete"), "trash", false, true)}));
    layout->addWidget(
        row({textButton(tr2("Effacer la recherche", "Clear search"), "xmark", false, false, true),
             textButton(tr2("Vérifier maintenant…", "Check Now…"), "arrow.triangle.2.circlepath",
                        false, false, true, false),
             textButton(tr2("Mettre à jour", "Update"), std::nullopt, true, false, false, false)}));
    layout->addWidget(
        row({iconButton("sidebar.left", true), iconButton("star", false),
             iconButton("wrench.and.screwdriver", false), iconButton("sidebar.right", true, false),
             iconButton("arrow.clockwise", false, false), iconButton("no.such.symbol", false)}));

    auto* chips = new QWidget;
    chips->setFixedWidth(300);
    auto* flow = new FlowLayout(chips, 5);
    for (const char* port : {"22 ssh", "80 http", "443 https", "445 smb", "5900 vnc"}) {
        flow->addWidget(new Chip(QString::fromUtf8(port), toQColor(Theme::tcp)));
    }
    flow->addWidget(new Chip(QStringLiteral("SSH"), toQColor(Theme::bonjour)));
    flow->addWidget(new Chip(tr2("Partage d'écran", "Screen Sharing"), toQColor(Theme::bonjour)));
    flow->addWidget(new Chip(tr2("Nouveau", "New"), toQColor(Theme::alive), true));
    auto* link =
        new ActionChip(QStringLiteral("8080"), toQColor(Theme::tcp), tr2("Ouvrir", "Open"));
    link->setAction([] {});
    flow->addWidget(link);
    flow->addWidget(new ActionChip(QStringLiteral("HTTP"), toQColor(Theme::bonjour)));
    layout->addWidget(chips);

    auto* bar = new ScanProgressBar;
    bar->setActive(true);
    bar->setFraction(0.42);
    layout->addWidget(bar);

    auto* spark = new Sparkline;
    spark->setFixedSize(240, 44);
    spark->setCapacity(20);
    spark->setSamples({3.1, 2.8, 4.0, std::nullopt, 6.5, 12.0, 5.2, 4.4, std::nullopt, std::nullopt,
                       3.0, 2.2, 2.9});
    auto* latency = new QLabel(QString::fromStdString(Format::latency(2.94)));
    auto* still = new RadarView(64);
    auto* turning = new RadarView(64);
    turning->setActive(true);
    layout->addWidget(row({spark, latency, still, turning}));
    return window;
}

class ControlsGallery : public testing::TestWithParam<AppLanguage> {};

TEST_P(ControlsGallery, RendersInTheLanguage) {
    LanguageGuard language(GetParam());
    auto window = gallery();
    const QString name =
        QStringLiteral("controls-") +
        QString::fromUtf8(rawValue(GetParam()).data(), int(rawValue(GetParam()).size()));
    const QImage image = saveViewSnapshot(*window, name);
    EXPECT_EQ(image.width(), 560);
    EXPECT_EQ(QColor(image.pixel(2, 2)), toQColor(Theme::panel));
}

INSTANTIATE_TEST_SUITE_P(Languages, ControlsGallery,
                         testing::Values(AppLanguage::fr, AppLanguage::en),
                         [](const auto& info) { return std::string(rawValue(info.param)); });

} // namespace
} // namespace quarry
