#include "app/updater/release_reader.h"

#include <QRegularExpression>
#include <QString>

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "core/text/ascii_case.h"
#include "core/text/bounded_json.h"
#include "core/text/unicode_text.h"

namespace quarry::release_reader {

namespace {

using nlohmann::json;

// The fetcher stops at 4 MiB; a release document is a few kilobytes.
constexpr std::size_t kMaxDocumentBytes = 4u << 20;

std::optional<json> parseObject(std::string_view body) {
    auto document = bounded_json::parse(body, kMaxDocumentBytes);
    if (!document || !document->is_object()) {
        return std::nullopt;
    }
    return std::move(*document);
}

const std::string* stringMember(const json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return nullptr;
    }
    return &it->get_ref<const std::string&>();
}

std::string trimmed(std::string_view text) {
    return std::string(text::trimWhitespace(text));
}

bool endsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A URL as the release documents give it; nothing when the text does not parse.
std::optional<QUrl> parseURL(const std::string& text) {
    if (text.empty()) {
        return std::nullopt;
    }
    QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid()) {
        return std::nullopt;
    }
    return url;
}

std::optional<std::int64_t> decimalInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// A whole number, a float with an integral value, or a text holding a decimal integer.
std::optional<std::int64_t> buildMember(const json& release) {
    const auto it = release.find("build");
    if (it == release.end()) {
        return std::nullopt;
    }
    if (it->is_number_integer()) {
        if (it->is_number_unsigned() &&
            it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
            return std::nullopt;
        }
        return it->get<std::int64_t>();
    }
    if (it->is_number_float()) {
        const double value = it->get<double>();
        if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9.0e18) {
            return static_cast<std::int64_t>(value);
        }
        return std::nullopt;
    }
    if (it->is_string()) {
        return decimalInteger(text::trimWhitespace(it->get_ref<const std::string&>()));
    }
    return std::nullopt;
}

std::string notesMember(const json& release, const char* ownKey) {
    if (const auto* own = stringMember(release, ownKey)) {
        return *own;
    }
    if (const auto* shared = stringMember(release, "notes")) {
        return *shared;
    }
    return {};
}

std::optional<QUrl> htmlURLMember(const json& object) {
    const auto* text = stringMember(object, "html_url");
    return text ? parseURL(*text) : std::nullopt;
}

std::optional<std::string> assetDigest(const json& asset) {
    const auto* digest = stringMember(asset, "digest");
    if (digest == nullptr || text::asciiLowered(digest->substr(0, 7)) != "sha256:") {
        return std::nullopt;
    }
    std::string value = trimmed(std::string_view(*digest).substr(7));
    if (value.size() != 64) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> bodyDigest(const std::string& body) {
    static const QRegularExpression pattern(QStringLiteral("sha-?256\\s*[:=]\\s*([0-9a-f]{64})"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::UseUnicodePropertiesOption);
    const auto match = pattern.match(QString::fromStdString(body));
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return text::asciiLowered(match.captured(1).toStdString());
}

// The size the asset announces, nothing when it announces none; why it cannot be the archive's
// size when it is 0, no whole number of bytes, or more than an update downloads.
Result<std::optional<std::uint64_t>, UpdaterError> assetSize(const json& asset) {
    using Reason = UpdaterError::AnnouncedSize;
    const auto it = asset.find("size");
    if (it == asset.end()) {
        return std::optional<std::uint64_t>();
    }
    if (!it->is_number_unsigned()) { // a negative number reads as a signed one
        return unexpected(UpdaterError::unusableAnnouncedSize(Reason::notWholeNumber));
    }
    const auto size = it->get<std::uint64_t>();
    if (size == 0) {
        return unexpected(UpdaterError::unusableAnnouncedSize(Reason::empty));
    }
    if (size > maxArchiveBytes) {
        return unexpected(
            UpdaterError::unusableAnnouncedSize(Reason::overLimit, size, maxArchiveBytes));
    }
    return std::optional<std::uint64_t>(size);
}

// The first asset whose name or link ends in ".zip" and whose link parses.
const json* chosenAsset(const json& assets, QUrl& link) {
    for (const auto& asset : assets) {
        const auto* nameText = stringMember(asset, "name");
        const auto* linkText = stringMember(asset, "browser_download_url");
        const std::string name = nameText ? *nameText : std::string();
        const std::string address = linkText ? *linkText : std::string();
        if (!endsWith(text::asciiLowered(name), ".zip") &&
            !endsWith(text::asciiLowered(address), ".zip")) {
            continue;
        }
        if (const auto url = parseURL(address)) {
            link = *url;
            return &asset;
        }
    }
    return nullptr;
}

// The value of a run of numeric characters: 0 unless it is ASCII digits that fit 64 bits.
std::int64_t numericRunValue(const std::u32string& run) {
    std::string digits;
    for (const char32_t c : run) {
        if (c < U'0' || c > U'9') {
            return 0;
        }
        digits.push_back(static_cast<char>(c));
    }
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) {
        return 0;
    }
    return value;
}

} // namespace

Result<ReleaseInfo, UpdaterError> parseManifest(std::string_view body, std::string_view bundleID) {
    const auto document = parseObject(body);
    if (!document) {
        return unexpected(UpdaterError::invalidManifest());
    }
    const json* release = &*document;
    if (!document->empty()) {
        const auto nested = document->find(bundleID);
        if (nested != document->end() && nested->is_object()) {
            release = &*nested;
        }
    }

    const auto* version = stringMember(*release, "version");
    if (version == nullptr || text::trimWhitespace(*version).empty()) {
        return unexpected(UpdaterError::invalidManifest());
    }
    const auto* address = stringMember(*release, "url");
    if (address == nullptr) {
        address = stringMember(*release, "download_url");
    }
    if (address == nullptr) {
        return unexpected(UpdaterError::invalidManifest());
    }
    const auto downloadURL = parseURL(trimmed(*address));
    if (!downloadURL || downloadURL->scheme().isEmpty()) {
        return unexpected(UpdaterError::invalidManifest());
    }

    ReleaseInfo info;
    info.version = normalizeVersionString(*version);
    info.build = buildMember(*release);
    info.downloadURL = *downloadURL;
    if (const auto* digest = stringMember(*release, "sha256")) {
        if (auto value = trimmed(*digest); !value.empty()) {
            info.sha256 = std::move(value);
        }
    }
    info.notesFR = notesMember(*release, "notes_fr");
    info.notesEN = notesMember(*release, "notes_en");
    info.htmlURL = htmlURLMember(*release);
    return info;
}

Result<ReleaseInfo, UpdaterError> parseGitHubRelease(std::string_view body) {
    const auto document = parseObject(body);
    if (!document) {
        return unexpected(UpdaterError::invalidManifest());
    }
    const auto* tag = stringMember(*document, "tag_name");
    const std::string version = tag ? normalizeVersionString(*tag) : std::string();
    if (version.empty()) {
        return unexpected(UpdaterError::invalidManifest());
    }
    const auto* notesText = stringMember(*document, "body");
    const std::string notes = notesText ? *notesText : std::string();

    const auto assets = document->find("assets");
    if (assets == document->end() || !assets->is_array()) {
        return unexpected(UpdaterError::noZipAssetFound());
    }
    for (const auto& asset : *assets) {
        if (!asset.is_object()) {
            return unexpected(UpdaterError::noZipAssetFound());
        }
    }
    QUrl link;
    const json* asset = chosenAsset(*assets, link);
    if (asset == nullptr) {
        return unexpected(UpdaterError::noZipAssetFound());
    }

    auto size = assetSize(*asset);
    if (!size) {
        return unexpected(size.error());
    }

    ReleaseInfo info;
    info.version = version;
    info.downloadURL = link;
    info.sha256 = assetDigest(*asset);
    info.size = *size;
    if (!info.sha256) {
        info.sha256 = bodyDigest(notes);
    }
    info.notesFR = notes;
    info.notesEN = notes;
    info.htmlURL = htmlURLMember(*document);
    return info;
}

std::string normalizeVersionString(std::string_view version) {
    std::string_view text = text::trimWhitespace(version);
    if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) {
        text.remove_prefix(1);
    }
    return std::string(text);
}

std::vector<std::int64_t> parseVersionComponents(std::string_view version) {
    const std::string normalized = normalizeVersionString(version);
    const std::string release = normalized.substr(0, normalized.find('-'));
    const std::u32string characters = QString::fromStdString(release).toStdU32String();

    std::vector<std::int64_t> components;
    std::size_t start = 0;
    while (start <= characters.size()) {
        std::size_t end = characters.find(U'.', start);
        if (end == std::u32string::npos) {
            end = characters.size();
        }
        if (end > start) {
            std::u32string run;
            for (std::size_t i = start; i < end && QChar::isNumber(characters[i]); ++i) {
                run.push_back(characters[i]);
            }
            components.push_back(numericRunValue(run));
        }
        start = end + 1;
    }
    return components;
}

std::strong_ordering compareVersions(std::string_view a, std::string_view b) {
    const auto left = parseVersionComponents(a);
    const auto right = parseVersionComponents(b);
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        const std::int64_t x = i < left.size() ? left[i] : 0;
        const std::int64_t y = i < right.size() ? right[i] : 0;
        if (x != y) {
            return x <=> y;
        }
    }
    return std::strong_ordering::equal;
}

bool isNewerVersion(std::string_view candidate, std::optional<std::int64_t> candidateBuild,
                    std::string_view base, std::optional<std::int64_t> baseBuild) {
    const auto order = compareVersions(candidate, base);
    if (order != 0) {
        return order > 0;
    }
    return candidateBuild && baseBuild && *candidateBuild > *baseBuild;
}

} // namespace quarry::release_reader
