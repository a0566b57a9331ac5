#include "app/views/controls/alert_box.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QMessageBox>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace quarry {

namespace {

// A name longer than the widest column may widen it up to this before it has to be cut.
constexpr int kWidestForOneWord = 560;

// Whether `text`, laid out as a word-wrapped label lays it out at `width`, ends each of its
// lines at white space (or at its own end).
bool wrapsBetweenWords(const QString& text, const QFont& font, int width) {
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        bool betweenWords = true;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const int end = line.textStart() + line.textLength();
            if (end < paragraph.size() && !paragraph.at(end - 1).isSpace()) {
                betweenWords = false;
            }
        }
        layout.endLayout();
        if (!betweenWords) {
            return false;
        }
    }
    return true;
}

int naturalWidth(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& paragraph : text.split(u'\n')) {
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    }
    return int(std::ceil(widest));
}

} // namespace

int AlertBox::messageWidth(const QString& message, const QFont& font, int atLeast) {
    const int narrowest = std::max(narrowestMessage, atLeast);
    const int widest = std::max(widestMessage, narrowest);
    const int natural = naturalWidth(message, font);
    if (natural <= widest) {
        return std::max(natural, narrowest);
    }
    for (int width = widest; width >= narrowest; --width) {
        if (wrapsBetweenWords(message, font, width)) {
            return width;
        }
    }
    // A word longer than the column: the column grows to hold it, while that stays reasonable.
    for (int width = widest + 1; width <= kWidestForOneWord; ++width) {
        if (wrapsBetweenWords(message, font, width)) {
            return width;
        }
    }
    return widest;
}

QMessageBox* AlertBox::make(const QString& title, const QString& message, QWidget* parent) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Quarrymap"), title,
                                QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(message);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The box is as wide as its widest label: the message's label sets it.
    auto* titleLabel = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* messageLabel = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
    if (messageLabel) {
        const int titleWidth =
            titleLabel ? naturalWidth(titleLabel->text(), titleLabel->font()) : 0;
        messageLabel->setFixedWidth(messageWidth(message, messageLabel->font(), titleWidth));
    }
    return box;
}

} // namespace quarry
