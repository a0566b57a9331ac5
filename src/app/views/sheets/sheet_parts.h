#pragma once

#include <QColor>
#include <QFont>
#include <QSizePolicy>
#include <QString>

#include <string_view>

#include "app/model/window/theme.h"
#include "app/views/text.h"

class QBoxLayout;
class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace quarry {

struct AppVersion;

// Small builders shared by the sheets and the preferences window.

// The size policy of a wrapped text: at least as tall as its lines at the width it gets. A
// policy set after word wrap must keep the height-for-width flag, or layouts size the text
// from a guessed width and cut or pad it.
QSizePolicy wrappedTextPolicy(QSizePolicy::Policy horizontal);
// The same, wrapping onto as many lines as it needs.
QLabel* wrappingLabel(const QString& text, const QFont& font, const QColor& color);

// Gives a wrapping label the width it will have and the height its text needs at that width:
// layouts that size a sheet from size hints would otherwise guess the number of lines.
void fixWrappedSize(QLabel* label, int width);

// "v0.9.0" or "v0.9.0 (42)".
QString versionLabel(const AppVersion& version);

// A standard push button (the platform's look) that takes no focus, so Return always reaches
// the sheet's default action; `isDefault` only draws it as the default.
QPushButton* standardButton(const QString& text, bool isDefault = false);

// A checkbox whose box shows on the dark panels, its label in `font` and `color`; it takes no
// focus, so Return reaches the sheet.
QCheckBox* sheetCheckBox(const QString& text, const QFont& font, const QColor& color);

// Zero margins and the given spacing, for nested rows and columns.
void tightLayout(QBoxLayout* layout, int spacing);

} // namespace quarry
