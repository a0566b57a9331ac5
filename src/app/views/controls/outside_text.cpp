#include "app/views/controls/outside_text.h"

#include <QTextDocument>

namespace quarry {

namespace {

const QChar kEllipsis(0x2026);

} // namespace

QString shownText(std::string_view text) {
    // A character takes at most four bytes: this many hold every character shown.
    constexpr auto kBytes = static_cast<std::size_t>(4 * kShownCharacters);
    if (text.size() <= kBytes) {
        return shownText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    std::size_t end = kBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end; // not inside a character's bytes
    }
    QString shown = shownText(QString::fromUtf8(text.data(), static_cast<qsizetype>(end)));
    if (!shown.endsWith(kEllipsis)) {
        shown += kEllipsis;
    }
    return shown;
}

QString shownText(const QString& text) {
    if (text.size() <= kShownCharacters) {
        return text;
    }
    qsizetype end = kShownCharacters;
    if (text.at(end - 1).isHighSurrogate()) {
        --end; // not between the two halves of one character
    }
    return text.left(end) + kEllipsis;
}

std::string shownUtf8(std::string_view text) {
    return shownText(text).toStdString();
}

QString plainToolTip(const QString& text) {
    const QString shown = shownText(text);
    return Qt::mightBeRichText(shown) ? Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal)
                                      : shown;
}

QString plainToolTip(const std::string& text) {
    return plainToolTip(shownText(text));
}

QString plainMenuText(const QString& text) {
    QString escaped = shownText(text);
    escaped.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return escaped;
}

QString plainMenuText(const std::string& text) {
    return plainMenuText(shownText(text));
}

} // namespace quarry
