#pragma once

#include <QChar>
#include <QString>
#include <QTextDocument>

namespace quarry {

// The text a tooltip shows: Qt reads a tooltip that looks like markup as rich text.
inline QString shownToolTip(const QString& tip) {
    if (!Qt::mightBeRichText(tip)) {
        return tip;
    }
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText().replace(QChar(0x2028), QLatin1Char('\n'));
}

} // namespace quarry
