#include "core/model/mac_address.h"

#include <vector>

#include "core/text/unicode_text.h"

namespace quarry {

namespace {

// Splits at every `separator`, keeping empty pieces; gives up past `maxPieces` so a long text
// costs nothing.
std::optional<std::vector<std::string_view>>
splitKeepingEmpty(std::string_view text, char separator, std::size_t maxPieces) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        if (pieces.size() == maxPieces) {
            return std::nullopt;
        }
        const auto at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::string format(const std::array<std::uint8_t, 6>& bytes, const char* digits,
                   std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

} // namespace

std::optional<MACAddress> MACAddress::parse(std::string_view text) {
    const auto trimmed = text::trimWhitespace(text);
    std::vector<std::string_view> groups;
    std::string joined;
    const auto separator = trimmed.find(':') != std::string_view::npos   ? ':'
                           : trimmed.find('-') != std::string_view::npos ? '-'
                                                                         : '\0';
    if (separator != '\0') {
        auto pieces = splitKeepingEmpty(trimmed, separator, 6);
        if (!pieces || pieces->size() != 6) {
            return std::nullopt;
        }
        for (const auto piece : *pieces) {
            if (piece.empty() || piece.size() > 2) {
                return std::nullopt;
            }
        }
        groups = std::move(*pieces);
    } else {
        std::string_view bare = trimmed;
        if (trimmed.find('.') != std::string_view::npos) {
            auto pieces = splitKeepingEmpty(trimmed, '.', 3);
            if (!pieces || pieces->size() != 3) {
                return std::nullopt;
            }
            for (const auto piece : *pieces) {
                if (piece.size() != 4) {
                    return std::nullopt;
                }
                joined += piece;
            }
            bare = joined;
        }
        // Twelve bytes; a multi-byte character fails the digit test below, never gets cut.
        if (bare.size() != 12) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < 12; i += 2) {
            groups.push_back(bare.substr(i, 2));
        }
    }

    std::array<std::uint8_t, 6> bytes{};
    bool allZero = true;
    for (std::size_t i = 0; i < 6; ++i) {
        int value = 0;
        for (const char c : groups[i]) {
            const int digit = text::hexDigitValue(c);
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + digit;
        }
        bytes[i] = static_cast<std::uint8_t>(value);
        allZero = allZero && value == 0;
    }
    if (allZero) {
        return std::nullopt;
    }
    return MACAddress(bytes);
}

std::string MACAddress::canonical() const {
    return format(m_bytes, "0123456789abcdef", ":");
}

std::string MACAddress::hex() const {
    return format(m_bytes, "0123456789ABCDEF", "");
}

MACAddress::Kind MACAddress::kind() const {
    bool broadcast = true;
    for (const auto b : m_bytes) {
        broadcast = broadcast && b == 0xFF;
    }
    if (broadcast) {
        return Kind::broadcast;
    }
    if (m_bytes[0] & 0x01) {
        return Kind::multicast;
    }
    if (m_bytes[0] & 0x02) {
        return Kind::local;
    }
    return Kind::universal;
}

std::string MACAddress::anchor(const std::optional<std::string>& mac, std::string_view ip) {
    if (mac) {
        if (const auto parsed = parse(*mac)) {
            return parsed->canonical();
        }
    }
    return std::string(ip);
}

bool MACAddress::isCanonical(std::string_view text) {
    if (text.size() != 17) {
        return false;
    }
    bool allZero = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i % 3 == 2) {
            if (text[i] != ':') {
                return false;
            }
        } else if (!((text[i] >= '0' && text[i] <= '9') || (text[i] >= 'a' && text[i] <= 'f'))) {
            return false;
        } else {
            allZero = allZero && text[i] == '0';
        }
    }
    return !allZero;
}

std::optional<std::string> MACAddress::label(const LabelTable& table,
                                             const std::optional<std::string>& mac,
                                             std::string_view ip) {
    if (table.empty()) {
        return std::nullopt;
    }
    if (const auto it = table.find(anchor(mac, ip)); it != table.end()) {
        return it->second;
    }
    const auto parsed = mac ? parse(*mac) : std::nullopt;
    if (!parsed) {
        return std::nullopt;
    }
    // The table is ordered by code point, so the first match is the smallest key. A canonical
    // key would have been found under the anchor.
    for (const auto& [key, text] : table) {
        if (!isCanonical(key) && parse(key) == parsed) {
            return text;
        }
    }
    if (const auto it = table.find(ip); it != table.end()) {
        return it->second;
    }
    return std::nullopt;
}

template <> std::optional<MACAddress::Kind> fromRawValue<MACAddress::Kind>(std::string_view raw) {
    for (const auto kind : {MACAddress::Kind::universal, MACAddress::Kind::local,
                            MACAddress::Kind::multicast, MACAddress::Kind::broadcast}) {
        if (rawValue(kind) == raw) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string_view rawValue(MACAddress::Kind kind) {
    switch (kind) {
    case MACAddress::Kind::universal:
        return "universal";
    case MACAddress::Kind::local:
        return "local";
    case MACAddress::Kind::multicast:
        return "multicast";
    case MACAddress::Kind::broadcast:
        return "broadcast";
    }
    return "universal";
}

} // namespace quarry
