#include "app/views/inspector/inspector_placeholder.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/model/window/theme.h"
#include "app/views/controls/plain_label.h"
#include "app/views/controls/symbol_view.h"
#include "app/views/fonts.h"
#include "app/views/inspector/inspector_widgets.h"
#include "app/views/theme_color.h"
#include "core/model/localization.h"

namespace quarry {

namespace {
constexpr int kInset = 20;
} // namespace

InspectorPlaceholder::InspectorPlaceholder(QWidget* parent)
    : QWidget(parent),
      m_title(new PlainLabel({}, uiFont(12.5, QFont::Medium), toQColor(Theme::textDim))),
      m_body(new PlainLabel({}, uiFont(11), toQColor(Theme::textFaint))) {
    auto* layout = InspectorWidgets::column(this, 10);
    layout->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->addStretch(1);
    layout->addWidget(new SymbolView("info.circle", 26, toQColor(Theme::textFaint)), 0,
                      Qt::AlignHCenter);
    m_title->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);
    m_body->setWordWrap(true);
    m_body->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_body);
    layout->addStretch(1);
    retranslate();
}

void InspectorPlaceholder::retranslate() {
    m_title->setText(InspectorWidgets::qs(L("Sélectionnez un appareil", "Select a Device")));
    m_body->setText(InspectorWidgets::qs(L(
        "Sa fiche s'affichera ici : noms, fabricant, services, ports, ping en direct et actions.",
        "Its details will appear here: names, vendor, services, ports, live ping, and actions.")));
}

} // namespace quarry
