#include "layout_check.h"

#include "drawn_text.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTextDocumentFragment>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace quarry {
namespace {

constexpr QChar kEllipsis(0x2026);

bool isTextControl(const QWidget& widget) {
    return qobject_cast<const QLabel*>(&widget) || qobject_cast<const QAbstractButton*>(&widget) ||
           qobject_cast<const QComboBox*>(&widget) || qobject_cast<const QLineEdit*>(&widget);
}

QString ownText(const QWidget& widget) {
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        return Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText
                   ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                   : label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        return button->text();
    }
    if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        return combo->currentText();
    }
    if (const auto* field = qobject_cast<const QLineEdit*>(&widget)) {
        return field->text().isEmpty() ? field->placeholderText() : field->text();
    }
    return {};
}

// A label without text shows a picture or nothing: it has no text to fit.
bool hasNothingToFit(const QWidget& widget) {
    const auto* label = qobject_cast<const QLabel*>(&widget);
    return label && label->text().isEmpty();
}

// Elided on purpose: it draws its text shortened to an ellipsis, and what it draws fits
// across it.
bool elidesToFit(QWidget& widget) {
    const auto texts = drawnTexts(widget);
    const bool elided = std::any_of(texts.begin(), texts.end(), [](const DrawnText& drawn) {
        return drawn.text.contains(kEllipsis);
    });
    const bool fits = std::all_of(texts.begin(), texts.end(), [&](const DrawnText& drawn) {
        return drawn.box.left() >= -0.5 && drawn.box.right() <= widget.width() + 0.5;
    });
    return elided && fits;
}

// What the control needs to show its whole text.
QSize neededSize(const QWidget& widget) {
    const auto* label = qobject_cast<const QLabel*>(&widget);
    if (widget.hasHeightForWidth() || (label && label->wordWrap())) {
        // It wraps: narrower means more lines, down to its longest word.
        return {widget.minimumSizeHint().width(), widget.heightForWidth(widget.width())};
    }
    if (qobject_cast<const QLineEdit*>(&widget)) {
        // Its text scrolls sideways, but a line must fit.
        return widget.minimumSizeHint();
    }
    return widget.sizeHint();
}

QString shortText(QString text) {
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.size() > 48 ? text.left(47) + kEllipsis : text;
}

QString nameOf(const QWidget& widget) {
    QString name = QString::fromLatin1(widget.metaObject()->className());
    if (!widget.objectName().isEmpty()) {
        name += QLatin1Char('#') + widget.objectName();
    }
    return name;
}

QRect rectIn(const QWidget& root, const QWidget& widget) {
    return {widget.mapTo(&root, QPoint(0, 0)), widget.size()};
}

// "TextButton#welcomeScan "Scan 10.0.0.1-…" (180×26 at 400,300 in ContentView › WelcomeView)".
QString describe(const QWidget& root, const QWidget& widget) {
    QString text = nameOf(widget);
    const QString own = ownText(widget);
    if (!own.isEmpty()) {
        text += QStringLiteral(" \"%1\"").arg(shortText(own));
    }
    QStringList path;
    for (const QWidget* up = widget.parentWidget(); up; up = up->parentWidget()) {
        const QString name = nameOf(*up);
        if (name != QLatin1String("QWidget")) {
            path.prepend(name);
        }
        if (up == &root) {
            break;
        }
    }
    const QRect where = rectIn(root, widget);
    return text + QStringLiteral(" (%1×%2 at %3,%4 in %5)")
                      .arg(where.width())
                      .arg(where.height())
                      .arg(where.x())
                      .arg(where.y())
                      .arg(path.join(QStringLiteral(" › ")));
}

void checkSize(QWidget& root, QWidget& widget, QStringList& faults) {
    const QSize needed = neededSize(widget);
    const int shortWidth = needed.width() - widget.width();
    const int shortHeight = needed.height() - widget.height();
    if (shortHeight > 0) {
        faults << QStringLiteral("%1 is %2 px too low for its text (needs %3)")
                      .arg(describe(root, widget))
                      .arg(shortHeight)
                      .arg(needed.height());
    }
    if (shortWidth > 0 && !elidesToFit(widget)) {
        faults << QStringLiteral("%1 is %2 px too narrow for its text (needs %3) and shows no "
                                 "ellipsis")
                      .arg(describe(root, widget))
                      .arg(shortWidth)
                      .arg(needed.width());
    }
}

bool isScrolledViewport(const QWidget& widget) {
    const auto* area = qobject_cast<const QAbstractScrollArea*>(widget.parentWidget());
    return area && area->viewport() == &widget;
}

// The first ancestor up to `root` that hides part of the control; a scrolling viewport ends the
// search, since scrolling is how its content is reached.
void checkNotCut(QWidget& root, QWidget& widget, QStringList& faults) {
    const QRect own = rectIn(root, widget);
    for (QWidget* up = widget.parentWidget(); up; up = up->parentWidget()) {
        if (isScrolledViewport(*up)) {
            return;
        }
        const QRect clip = rectIn(root, *up);
        if (!clip.contains(own)) {
            const QRect seen = own.intersected(clip);
            faults << QStringLiteral("%1 is cut by %2: %3×%4 px of it are hidden")
                          .arg(describe(root, widget), nameOf(*up))
                          .arg(own.width() - seen.width())
                          .arg(own.height() - seen.height());
            return;
        }
        if (up == &root) {
            return;
        }
    }
}

bool placedBy(const QLayout& layout, const QWidget& widget) {
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (item->widget() == &widget) {
            return true;
        }
        if (item->layout() && placedBy(*item->layout(), widget)) {
            return true;
        }
    }
    return false;
}

bool isShownPart(const QWidget& widget) {
    return !widget.isWindow() && widget.isVisible();
}

// Siblings that one layout places must not overlap; widgets laid over others on purpose (a
// badge, a highlight) are placed by hand, outside the layout.
void checkSiblings(QWidget& root, QWidget& parent, QStringList& faults) {
    const QLayout* layout = parent.layout();
    if (!layout) {
        return;
    }
    std::vector<QWidget*> placed;
    for (QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (isShownPart(*child) && !child->geometry().isEmpty() && placedBy(*layout, *child)) {
            placed.push_back(child);
        }
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        for (std::size_t j = i + 1; j < placed.size(); ++j) {
            const QRect common = placed[i]->geometry().intersected(placed[j]->geometry());
            if (!common.isEmpty()) {
                faults << QStringLiteral("%1 overlaps %2 by %3×%4 px")
                              .arg(describe(root, *placed[i]), describe(root, *placed[j]))
                              .arg(common.width())
                              .arg(common.height());
            }
        }
    }
}

void walk(QWidget& root, QWidget& widget, QStringList& faults) {
    if (isTextControl(widget) && !hasNothingToFit(widget)) {
        checkSize(root, widget, faults);
        checkNotCut(root, widget, faults);
    }
    checkSiblings(root, widget, faults);
    for (QWidget* child : widget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (isShownPart(*child)) {
            walk(root, *child, faults);
        }
    }
}

} // namespace

QStringList layoutFaults(QWidget& root) {
    QStringList faults;
    walk(root, root, faults);
    return faults;
}

} // namespace quarry
