#include "core/text/date_text.h"

#include <charconv>
#include <ctime>

namespace quarry::DateText {
namespace {

using std::chrono::seconds;

std::time_t wholeSeconds(TimePoint t) {
    return static_cast<std::time_t>(std::chrono::floor<seconds>(t.time_since_epoch()).count());
}

void appendNumber(std::string& out, long long value, int width) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value < 0 ? -value : value);
    (void)ec;
    if (value < 0)
        out += '-';
    for (auto len = end - buf; len < width; ++len)
        out += '0';
    out.append(buf, end);
}

// Fixed-width ASCII digits at text[pos, pos + width).
std::optional<int> digits(std::string_view text, std::size_t pos, std::size_t width) {
    int value = 0;
    for (std::size_t i = pos; i < pos + width; ++i) {
        char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool isLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int daysInMonth(int y, int m) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeapYear(y) ? 29 : days[m - 1];
}

std::string localForm(TimePoint t, std::string_view between, bool colon) {
    std::time_t secs = wholeSeconds(t);
    std::tm tm{};
    if (localtime_r(&secs, &tm) == nullptr)
        return {};
    std::string out;
    appendNumber(out, tm.tm_year + 1900LL, 4);
    out += '-';
    appendNumber(out, tm.tm_mon + 1, 2);
    out += '-';
    appendNumber(out, tm.tm_mday, 2);
    out += between;
    appendNumber(out, tm.tm_hour, 2);
    if (colon)
        out += ':';
    appendNumber(out, tm.tm_min, 2);
    return out;
}

} // namespace

std::string yearText(long long year) {
    std::string out;
    appendNumber(out, year, 4);
    return out;
}

std::string iso8601(Seconds t) {
    std::time_t secs = static_cast<std::time_t>(t.time_since_epoch().count());
    std::tm tm{};
    if (gmtime_r(&secs, &tm) == nullptr)
        return {};
    std::string out;
    out.reserve(20);
    appendNumber(out, tm.tm_year + 1900LL, 4);
    out += '-';
    appendNumber(out, tm.tm_mon + 1, 2);
    out += '-';
    appendNumber(out, tm.tm_mday, 2);
    out += 'T';
    appendNumber(out, tm.tm_hour, 2);
    out += ':';
    appendNumber(out, tm.tm_min, 2);
    out += ':';
    appendNumber(out, tm.tm_sec, 2);
    out += 'Z';
    return out;
}

std::optional<Seconds> parseIso8601(std::string_view text) {
    // 2026-10-14T17:46:40Z or 2026-10-14T19:46:40+02:00
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    auto year = digits(text, 0, 4);
    auto month = digits(text, 5, 2);
    auto day = digits(text, 8, 2);
    auto hour = digits(text, 11, 2);
    auto minute = digits(text, 14, 2);
    auto second = digits(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > daysInMonth(*year, *month) || *hour > 23 ||
        *minute > 59 || *second > 59)
        return std::nullopt;

    long long offsetSeconds = 0;
    if (text.size() == 20) {
        if (text[19] != 'Z')
            return std::nullopt;
    } else {
        char sign = text[19];
        auto offHour = digits(text, 20, 2);
        auto offMinute = digits(text, 23, 2);
        if ((sign != '+' && sign != '-') || text[22] != ':' || !offHour || !offMinute ||
            *offHour > 23 || *offMinute > 59)
            return std::nullopt;
        offsetSeconds = (*offHour * 3600LL + *offMinute * 60LL) * (sign == '+' ? 1 : -1);
    }

    std::tm tm{};
    tm.tm_year = *year - 1900;
    tm.tm_mon = *month - 1;
    tm.tm_mday = *day;
    tm.tm_hour = *hour;
    tm.tm_min = *minute;
    tm.tm_sec = *second;
    // A four-digit year and an offset under a day keep this far inside 64 bits.
    return Seconds(seconds(static_cast<long long>(timegm(&tm)) - offsetSeconds));
}

std::string localMinute(TimePoint t) {
    return localForm(t, " ", true);
}

std::string localFileStamp(TimePoint t) {
    return localForm(t, "-", false);
}

} // namespace quarry::DateText
