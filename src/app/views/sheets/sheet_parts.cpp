#include "app/views/sheets/sheet_parts.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include "app/updater/app_version.h"
#include "app/views/controls/plain_label.h"
#include "app/views/fonts.h"
#include "app/views/theme_color.h"
#include "core/model/localization.h"

namespace quarry {

QSizePolicy wrappedTextPolicy(QSizePolicy::Policy horizontal) {
    QSizePolicy policy(horizontal, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    return policy;
}

QLabel* wrappingLabel(const QString& text, const QFont& font, const QColor& color) {
    QLabel* label = new PlainLabel(text, font, color);
    label->setWordWrap(true);
    label->setSizePolicy(wrappedTextPolicy(QSizePolicy::Preferred));
    return label;
}

void fixWrappedSize(QLabel* label, int width) {
    label->setFixedWidth(width);
    label->setFixedHeight(label->heightForWidth(width));
}

QString versionLabel(const AppVersion& version) {
    QString text = QStringLiteral("v") + QString::fromStdString(version.shortVersion);
    if (version.build) {
        text += QStringLiteral(" (") + QString::fromStdString(*version.build) + QStringLiteral(")");
    }
    return text;
}

QPushButton* standardButton(const QString& text, bool isDefault) {
    auto* button = new QPushButton(text);
    button->setFont(uiFont(13));
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setDefault(isDefault);
    button->setMinimumWidth(72);
    return button;
}

QCheckBox* sheetCheckBox(const QString& text, const QFont& font, const QColor& color) {
    auto* box = new QCheckBox(text);
    box->setFont(font);
    box->setFocusPolicy(Qt::NoFocus);
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, color);
    // The style draws the box from these: a faint fill and an outline lighter than the panel.
    palette.setColor(QPalette::Base, QColor(38, 43, 51));
    palette.setColor(QPalette::Window, QColor(96, 104, 118));
    palette.setColor(QPalette::Text, toQColor(Theme::text));
    box->setPalette(palette);
    return box;
}

void tightLayout(QBoxLayout* layout, int spacing) {
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
}

} // namespace quarry
