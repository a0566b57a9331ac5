#include "app/views/controls/outside_text.h"

#include <QTextDocument>

namespace quarry {

QString plainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

QString plainToolTip(const std::string& text) {
    return plainToolTip(QString::fromStdString(text));
}

QString plainMenuText(const QString& text) {
    QString escaped = text;
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

QString plainMenuText(const std::string& text) {
    return plainMenuText(QString::fromStdString(text));
}

} // namespace quarry
