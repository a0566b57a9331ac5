#include "app/bonjour/bonjour_names.h"

#include "core/model/localization.h"

#include <QChar>
#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

namespace quarry::bonjour {

namespace {

constexpr std::array<ServiceType, 27> kServiceTypes{{
    {"_airplay._tcp", "AirPlay"},
    {"_raop._tcp", "AirPlay audio"},
    {"_googlecast._tcp", "Chromecast"},
    {"_companion-link._tcp", "Apple Companion"},
    {"_homekit._tcp", "HomeKit"},
    {"_hap._tcp", "HomeKit"},
    {"_smb._tcp", "SMB"},
    {"_afpovertcp._tcp", "AFP"},
    {"_nfs._tcp", "NFS"},
    {"_ssh._tcp", "SSH"},
    {"_sftp-ssh._tcp", "SFTP"},
    {"_rfb._tcp", "Partage d'écran"},
    {"_workstation._tcp", "Poste de travail"},
    {"_http._tcp", "HTTP"},
    {"_https._tcp", "HTTPS"},
    {"_ipp._tcp", "IPP"},
    {"_ipps._tcp", "IPP"},
    {"_printer._tcp", "Imprimante"},
    {"_pdl-datastream._tcp", "Impression"},
    {"_scanner._tcp", "Scanner"},
    {"_spotify-connect._tcp", "Spotify Connect"},
    {"_sonos._tcp", "Sonos"},
    {"_hue._tcp", "Philips Hue"},
    {"_osc._udp", "OSC"},
    {"_oscjson._tcp", "OSCQuery"},
    {"_ndi._tcp", "NDI"},
    {"_device-info._tcp", "Infos appareil"},
}};

constexpr std::array<std::string_view, 25> kIdentityTypes{
    "_device-info._tcp", "_companion-link._tcp",
    "_smb._tcp",         "_afpovertcp._tcp",
    "_sftp-ssh._tcp",    "_ssh._tcp",
    "_rfb._tcp",         "_workstation._tcp",
    "_airplay._tcp",     "_hap._tcp",
    "_homekit._tcp",     "_googlecast._tcp",
    "_printer._tcp",     "_ipp._tcp",
    "_ipps._tcp",        "_pdl-datastream._tcp",
    "_scanner._tcp",     "_hue._tcp",
    "_sonos._tcp",       "_raop._tcp",
    "_http._tcp",        "_https._tcp",
    "_oscjson._tcp",     "_osc._udp",
    "_ndi._tcp",
};

struct TranslatedName {
    std::string_view french;
    std::string_view english;
};

constexpr std::array<TranslatedName, 5> kTranslated{{
    {"Partage d'écran", "Screen Sharing"},
    {"Poste de travail", "Workstation"},
    {"Imprimante", "Printer"},
    {"Impression", "Printing"},
    {"Infos appareil", "Device info"},
}};

constexpr std::array<std::string_view, 5> kModelKeys{"model", "md", "am", "ty", "product"};

using Text = std::u32string;

Text toText(std::string_view utf8) {
    const QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    const QList<uint> ucs4 = s.toUcs4();
    return Text(ucs4.begin(), ucs4.end());
}

std::string toUtf8(const Text& text) {
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

// Spaces, tabs and the other Unicode space separators; line breaks are not trimmed.
bool isTrimmedSpace(char32_t c) {
    return c == U'\t' || QChar::category(static_cast<char32_t>(c)) == QChar::Separator_Space;
}

// ASCII and full-width hexadecimal digits.
bool isHexDigit(char32_t c) {
    return (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F') ||
           (c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF26) ||
           (c >= 0xFF41 && c <= 0xFF46);
}

bool isDecimalDigit(char32_t c) {
    return QChar::category(static_cast<char32_t>(c)) == QChar::Number_DecimalDigit;
}

Text trimmed(const Text& s) {
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && isTrimmedSpace(s[begin])) {
        ++begin;
    }
    while (end > begin && isTrimmedSpace(s[end - 1])) {
        --end;
    }
    return s.substr(begin, end - begin);
}

Text withoutDevicePrefix(const Text& s, std::string_view type) {
    const auto at = s.find(U'@');
    if (at == Text::npos || at == 0 || at == s.size() - 1) {
        return s;
    }
    const bool anyPrefix = type == "_raop._tcp" || type == "_sonos._tcp";
    const bool idPrefix =
        std::all_of(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(at),
                    [](char32_t c) { return isHexDigit(c) || c == U'-' || c == U'_'; });
    return anyPrefix || idPrefix ? s.substr(at + 1) : s;
}

Text withoutBracketSuffix(const Text& s) {
    if (s.empty() || s.back() != U']') {
        return s;
    }
    const auto open = s.rfind(U" [");
    return open == Text::npos ? s : s.substr(0, open);
}

Text withoutHexSuffix(const Text& s) {
    const auto dash = s.rfind(U'-');
    if (dash == Text::npos) {
        return s;
    }
    const Text tail = s.substr(dash + 1);
    if (tail.size() >= 16 && std::all_of(tail.begin(), tail.end(), isHexDigit)) {
        return s.substr(0, dash);
    }
    return s;
}

// Length of a " (digits)" ending, or 0.
std::size_t copyCounterLength(const Text& s) {
    if (s.size() < 4 || s.back() != U')') {
        return 0;
    }
    std::size_t i = s.size() - 1;
    std::size_t digits = 0;
    while (i > 0 && isDecimalDigit(s[i - 1])) {
        --i;
        ++digits;
    }
    if (digits == 0 || i < 2 || s[i - 1] != U'(' || s[i - 2] != U' ') {
        return 0;
    }
    return digits + 3;
}

Text withoutCopyCounters(Text s) {
    while (const std::size_t n = copyCounterLength(s)) {
        s.erase(s.size() - n);
    }
    return s;
}

} // namespace

const std::array<ServiceType, 27>& serviceTypes() {
    return kServiceTypes;
}

const std::array<std::string_view, 25>& identityTypes() {
    return kIdentityTypes;
}

int identityPosition(std::string_view type) {
    const auto it = std::find(kIdentityTypes.begin(), kIdentityTypes.end(), type);
    return static_cast<int>(it - kIdentityTypes.begin());
}

bool isDeviceInfoDisplayName(std::string_view displayName) {
    return displayName == kDeviceInfoFrench || displayName == kDeviceInfoEnglish;
}

bool isUdpType(std::string_view type) {
    return type.ends_with("._udp");
}

std::string displayService(std::string_view text, bool english) {
    for (const auto& pair : kTranslated) {
        if (text == pair.french || text == pair.english) {
            return std::string(english ? pair.english : pair.french);
        }
    }
    return std::string(text);
}

std::string displayService(std::string_view text) {
    return displayService(text, Localization::isEnglish());
}

std::string cleanName(std::string_view rawName, std::string_view type) {
    Text s = trimmed(toText(rawName));
    s = withoutDevicePrefix(s, type);
    s = withoutBracketSuffix(s);
    s = withoutHexSuffix(s);
    s = withoutCopyCounters(std::move(s));
    return toUtf8(trimmed(s));
}

std::optional<std::string> modelHint(const TxtRecord* txt) {
    if (txt == nullptr) {
        return std::nullopt;
    }
    for (const auto key : kModelKeys) {
        if (auto value = txt->text(key)) {
            return value;
        }
    }
    return std::nullopt;
}

std::string instanceName(std::string_view rawName, std::string_view type, const TxtRecord* txt) {
    if (type == kGoogleCastType && txt != nullptr) {
        if (auto friendly = txt->text("fn")) {
            return *friendly;
        }
    }
    return cleanName(rawName, type);
}

namespace {

// Plain ASCII has nothing to decompose or fold: the key is its lower case, without Unicode's
// tables. Every host of a large list is looked up by name, and most names are ASCII.
std::optional<std::string> asciiDeviceNameKey(std::string_view name) {
    std::string key;
    key.reserve(name.size());
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return std::nullopt;
        }
        if (c == ' ') {
            key.push_back('-');
        } else if (c != '\'') {
            key.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
        }
    }
    return key;
}

} // namespace

std::string deviceNameKey(std::string_view name) {
    if (auto key = asciiDeviceNameKey(name)) {
        return std::move(*key);
    }
    const QString lower =
        QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toLower();
    const QString decomposed = lower.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const char32_t c : decomposed.toUcs4()) {
        if (QChar::category(c) == QChar::Mark_NonSpacing) {
            continue;
        }
        if (c == U' ') {
            folded.append(QLatin1Char('-'));
        } else if (c != U'\u2019' && c != U'\'') {
            folded.append(QString::fromUcs4(&c, 1));
        }
    }
    return folded.normalized(QString::NormalizationForm_C).toStdString();
}

} // namespace quarry::bonjour
