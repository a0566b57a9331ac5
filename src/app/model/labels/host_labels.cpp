#include "app/model/labels/host_labels.h"

#include "app/model/labels/label_index.h"
#include "core/model/host.h"
#include "core/text/unicode_text.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cctype>
#include <iterator>

namespace quarry::HostLabels {

namespace {

std::size_t utf8CharacterCount(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The text cut to maxLabelCharacters as fittingEnd cuts it.
std::string withinBound(std::string_view text) {
    if (utf8CharacterCount(text) <= maxLabelCharacters) {
        return std::string(text);
    }
    const QString wide = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return wide.first(fittingEnd(wide, 0, wide.size(), maxLabelCharacters)).toStdString();
}

// Drops every written form of `mac`. MACAddress::parse trims white space (below '0' or past
// ASCII), then reads the first group, whose first digit is the first byte's high one, or its
// low one in a group of one digit: only keys that start so are read, not the whole table.
void eraseWrittenForms(LabelTable& labels, const MACAddress& mac) {
    const std::string canonical = mac.canonical();
    const auto sameMac = [&](const std::string& key) {
        // A canonical key is its MAC's only canonical text: no need to parse it.
        return MACAddress::isCanonical(key) ? key == canonical : MACAddress::parse(key) == mac;
    };
    const auto eraseFrom = [&](std::string_view from, std::optional<std::string_view> to) {
        const auto end = to ? labels.lower_bound(*to) : labels.end();
        for (auto it = labels.lower_bound(from); it != end;) {
            it = sameMac(it->first) ? labels.erase(it) : std::next(it);
        }
    };
    std::string firstDigits;
    for (const char digit : canonical.substr(0, canonical[0] == '0' ? 2 : 1)) {
        firstDigits += {digit, static_cast<char>(std::toupper(static_cast<unsigned char>(digit)))};
    }
    std::sort(firstDigits.begin(), firstDigits.end());
    firstDigits.erase(std::unique(firstDigits.begin(), firstDigits.end()), firstDigits.end());
    eraseFrom({}, "0");
    for (const char digit : firstDigits) {
        const char next = static_cast<char>(digit + 1);
        eraseFrom({&digit, 1}, std::string_view(&next, 1));
    }
    eraseFrom("\x80", std::nullopt);
}

} // namespace

std::size_t characterCount(QStringView text) {
    std::size_t count = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++count) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        }
    }
    return count;
}

qsizetype fittingEnd(QStringView text, qsizetype from, qsizetype to, std::size_t characters) {
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    clusters.setPosition(from);
    qsizetype end = from;
    std::size_t counted = 0;
    for (qsizetype next = clusters.toNextBoundary(); next != -1 && next <= to;
         next = clusters.toNextBoundary()) {
        counted += characterCount(text.sliced(end, next - end));
        if (counted > characters) {
            break;
        }
        end = next;
    }
    return end;
}

void set(LabelTable& labels, const std::optional<std::string>& text, const Host& host,
         OtherForms otherForms) {
    const auto mac = host.mac ? MACAddress::parse(*host.mac) : std::nullopt;
    if (mac && otherForms == OtherForms::mayBeHeld) {
        eraseWrittenForms(labels, *mac);
    } else if (mac) {
        labels.erase(mac->canonical());
    }
    // A label given while only the address was known moves to the MAC.
    labels.erase(host.ip);

    const std::string key = mac ? mac->canonical() : host.ip;
    const std::string bounded = text ? withinBound(text::trimWhitespace(*text)) : std::string();
    const std::string_view trimmed = text::trimWhitespace(bounded);
    if (trimmed.empty()) {
        labels.erase(key);
    } else {
        labels[key] = std::string(trimmed);
    }
}

bool holdsOtherForms(const LabelTable& labels) {
    return std::any_of(labels.begin(), labels.end(), [](const auto& entry) {
        return !MACAddress::isCanonical(entry.first) && MACAddress::parse(entry.first);
    });
}

std::vector<std::size_t> sharingLabel(const Host& edited, const std::vector<Host>& hosts) {
    const auto mac = edited.mac ? MACAddress::parse(*edited.mac) : std::nullopt;
    const std::string canonical = mac ? mac->canonical() : std::string();
    const auto sameMac = [&](const std::optional<std::string>& other) {
        if (!mac || !other) {
            return false;
        }
        return MACAddress::isCanonical(*other) ? *other == canonical
                                               : MACAddress::parse(*other) == mac;
    };
    std::vector<std::size_t> sharing;
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        if (hosts[i].ip == edited.ip || sameMac(hosts[i].mac)) {
            sharing.push_back(i);
        }
    }
    return sharing;
}

namespace {

std::size_t tableBytes(const LabelTable& labels) {
    std::size_t bytes = 0;
    for (const auto& [key, text] : labels) {
        bytes += key.size() + text.size();
    }
    return bytes;
}

} // namespace

MergeOutcome mergeMissing(LabelTable& labels, const LabelTable& other) {
    MergeOutcome outcome;
    std::size_t bytes = tableBytes(labels);
    for (const auto& [key, text] : other) {
        if (labels.contains(key)) {
            continue;
        }
        const std::size_t size = key.size() + text.size();
        if (key.size() > maxMergedKeyBytes || text.size() > maxLabelCharacters * 4 ||
            utf8CharacterCount(text) > maxLabelCharacters || bytes + size > maxTableBytes) {
            ++outcome.refused;
            continue;
        }
        labels.emplace(key, text);
        bytes += size;
        ++outcome.added;
    }
    return outcome;
}

LabelTable ofHosts(const LabelTable& labels, const std::vector<Host>& hosts) {
    LabelTable found;
    const LabelIndex index(labels);
    for (const Host& host : hosts) {
        if (const auto label = index.find(host)) {
            found.insert_or_assign(MACAddress::anchor(host.mac, host.ip), std::string(*label));
        }
    }
    return found;
}

} // namespace quarry::HostLabels
