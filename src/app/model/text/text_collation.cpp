#include "app/model/text/text_collation.h"

#include <QLocale>
#include <QString>

#include "core/model/localization.h"

namespace quarry {
namespace {

QCollator currentLanguageCollator() {
    const auto name = localeName(Localization::current());
    QCollator collator(QLocale(QString::fromLatin1(name.data(), qsizetype(name.size()))));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

QCollator TextCollation::naturalOrder() {
    QCollator collator = currentLanguageCollator();
    collator.setNumericMode(true);
    return collator;
}

QCollator TextCollation::caseInsensitiveOrder() {
    return currentLanguageCollator();
}

} // namespace quarry
