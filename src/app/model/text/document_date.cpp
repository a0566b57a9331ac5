#include "app/model/text/document_date.h"

#include "core/model/localization.h"
#include "core/text/date_text.h"

#include <QLocale>
#include <QString>

#include <ctime>

namespace quarry {

// Saved dates reach from year 0000 to 9999, beyond the clock's nanoseconds and Qt's calendar
// (which has no year 0): the fields come from the C library's 64-bit time, only the month's name
// from the locale. Year 0000 shown west of UTC, or dated with an offset east of it, falls in the
// year before, which reads "-0001" as in ISO 8601.
std::string documentDate(std::chrono::sys_seconds date) {
    const auto seconds = static_cast<std::time_t>(date.time_since_epoch().count());
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return {};
    }
    const bool english = Localization::isEnglish();
    const QLocale locale(english ? QLocale::English : QLocale::French,
                         english ? QLocale::UnitedStates : QLocale::France);
    const QString month = locale.monthName(local.tm_mon + 1, QLocale::ShortFormat);
    const QString year = QString::fromStdString(DateText::yearText(local.tm_year + 1900LL));
    const QString minute = QString::number(local.tm_min).rightJustified(2, u'0');
    if (english) {
        const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
        return QStringLiteral("%1 %2, %3 at %4:%5 %6")
            .arg(month)
            .arg(local.tm_mday)
            .arg(year)
            .arg(hour)
            .arg(minute, local.tm_hour < 12 ? locale.amText() : locale.pmText())
            .toStdString();
    }
    return QStringLiteral("%1 %2 %3 à %4:%5")
        .arg(local.tm_mday)
        .arg(month, year, QString::number(local.tm_hour).rightJustified(2, u'0'), minute)
        .toStdString();
}

} // namespace quarry
