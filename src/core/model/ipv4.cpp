#include "core/model/ipv4.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/text/unicode_text.h"

namespace quarry {

namespace {

// A decimal integer of ASCII digits with an optional sign, at most `limit` in magnitude.
// Leading zeros are allowed; the value is never allowed to overflow.
std::optional<int> readSmallInteger(std::string_view text, int limit) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > limit) {
            return std::nullopt;
        }
    }
    // "-0" is zero; any other negative value is out of range.
    if (negative && value != 0) {
        return std::nullopt;
    }
    return value;
}

std::uint32_t maskFor(int prefix) {
    return prefix == 0 ? 0U : ~std::uint32_t{0} << (32 - prefix);
}

} // namespace

std::optional<std::uint32_t> IPv4::uint32(std::string_view text) {
    std::uint32_t value = 0;
    int parts = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto dot = text.find('.', start);
        const auto end = dot == std::string_view::npos ? text.size() : dot;
        const auto piece = text.substr(start, end - start);
        if (!piece.empty()) {
            if (parts == 4) {
                return std::nullopt;
            }
            const auto part = readSmallInteger(piece, 255);
            if (!part) {
                return std::nullopt;
            }
            value = (value << 8) | static_cast<std::uint32_t>(*part);
            ++parts;
        }
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    if (parts != 4) {
        return std::nullopt;
    }
    return value;
}

std::string IPv4::string(std::uint32_t value) {
    char buffer[16];
    char* out = buffer;
    for (int shift = 24; shift >= 0; shift -= 8) {
        out = std::to_chars(out, buffer + sizeof buffer, (value >> shift) & 0xFF).ptr;
        if (shift > 0) {
            *out++ = '.';
        }
    }
    return std::string(buffer, out);
}

std::optional<std::uint32_t> IPv4::canonical(std::string_view text) {
    const auto value = uint32(text);
    if (!value || string(*value) != text) {
        return std::nullopt;
    }
    return value;
}

bool IPv4::isPrivate(std::string_view text) {
    const auto value = uint32(text);
    if (!value) {
        return false;
    }
    const auto in = [&](std::uint32_t network, int prefix) {
        return (*value & maskFor(prefix)) == network;
    };
    return in(0x0A000000, 8) || in(0x7F000000, 8) || in(0xA9FE0000, 16) || in(0xAC100000, 12) ||
           in(0xC0A80000, 16);
}

ScanRange::ScanRange(std::string displayString, std::uint32_t lower, std::uint32_t upper)
    : m_displayString(std::move(displayString)), m_lowerBound(lower), m_upperBound(upper) {}

std::optional<ScanRange> ScanRange::parse(std::string_view text) {
    const auto trimmed = text::trimSpacesAndTabs(text);
    if (auto block = cidr(trimmed)) {
        return block;
    }
    if (auto dashed = range(trimmed)) {
        return dashed;
    }
    return singleIP(trimmed);
}

std::optional<ScanRange> ScanRange::cidr(std::string_view text) {
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) {
        return std::nullopt;
    }
    const auto prefix = readSmallInteger(text.substr(slash + 1), 32);
    if (!prefix) {
        return std::nullopt;
    }
    const auto address = IPv4::uint32(text.substr(0, slash));
    if (!address) {
        return std::nullopt;
    }
    const std::uint32_t mask = maskFor(*prefix);
    const std::uint32_t network = *address & mask;
    const std::uint32_t broadcast = *address | ~mask;
    if (*prefix >= 31) {
        return ScanRange(std::string(text), network, broadcast);
    }
    return ScanRange(std::string(text), network + 1, broadcast - 1);
}

std::optional<ScanRange> ScanRange::range(std::string_view text) {
    std::string_view pieces[2];
    int count = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto dash = text.find('-', start);
        const auto end = dash == std::string_view::npos ? text.size() : dash;
        const auto piece = text.substr(start, end - start);
        if (!piece.empty()) {
            if (count == 2) {
                return std::nullopt;
            }
            pieces[count++] = text::trimSpacesAndTabs(piece);
        }
        if (dash == std::string_view::npos) {
            break;
        }
        start = dash + 1;
    }
    if (count != 2) {
        return std::nullopt;
    }
    const auto first = IPv4::uint32(pieces[0]);
    const auto second = IPv4::uint32(pieces[1]);
    if (!first || !second || *second < *first) {
        return std::nullopt;
    }
    return ScanRange(std::string(text), *first, *second);
}

std::optional<ScanRange> ScanRange::singleIP(std::string_view text) {
    const auto address = IPv4::uint32(text);
    if (!address) {
        return std::nullopt;
    }
    return ScanRange(std::string(text), *address, *address);
}

ScanRange::ParseAllResult ScanRange::parseAll(std::string_view text) {
    ParseAllResult result;
    int number = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const auto end = comma == std::string_view::npos ? text.size() : comma;
        const auto piece = text.substr(start, end - start);
        if (!piece.empty()) {
            ++number;
            const auto trimmed = text::trimSpacesAndTabs(piece);
            if (!trimmed.empty()) {
                auto parsed = parse(trimmed);
                if (!parsed) {
                    result.firstInvalidIndex = number;
                    return result;
                }
                result.ranges.push_back(std::move(*parsed));
            }
        }
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return result;
}

std::int64_t ScanRange::totalHostCount(const std::vector<ScanRange>& ranges) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t total = 0;
    for (const auto& r : ranges) {
        if (r.m_upperBound < r.m_lowerBound) {
            continue;
        }
        const std::int64_t size = r.hostCount();
        total = total > kMax - size ? kMax : total + size;
    }
    return total;
}

std::vector<std::string> ScanRange::uniqueAddresses(const std::vector<ScanRange>& ranges) {
    // Merge the blocks instead of inserting every address into a set: the work and the memory
    // grow with the number of unique addresses, not with the sum of overlapping sizes.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks;
    blocks.reserve(ranges.size());
    for (const auto& r : ranges) {
        if (r.m_lowerBound <= r.m_upperBound) {
            blocks.emplace_back(r.m_lowerBound, r.m_upperBound);
        }
    }
    std::sort(blocks.begin(), blocks.end());
    std::vector<std::pair<std::uint32_t, std::uint32_t>> merged;
    std::uint64_t unique = 0;
    for (const auto& block : blocks) {
        if (!merged.empty() &&
            std::uint64_t{block.first} <= std::uint64_t{merged.back().second} + 1) {
            merged.back().second = std::max(merged.back().second, block.second);
        } else {
            merged.push_back(block);
        }
    }
    for (const auto& block : merged) {
        unique += std::uint64_t{block.second} - block.first + 1;
    }
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(unique));
    for (const auto& [lower, upper] : merged) {
        for (std::uint64_t v = lower; v <= upper; ++v) {
            out.push_back(IPv4::string(static_cast<std::uint32_t>(v)));
        }
    }
    return out;
}

std::vector<std::string> ScanRange::addresses() const {
    return uniqueAddresses({*this});
}

bool ScanRange::contains(std::uint32_t value) const {
    return m_lowerBound <= value && value <= m_upperBound;
}

std::int64_t ScanRange::hostCount() const {
    return std::int64_t{m_upperBound} - std::int64_t{m_lowerBound} + 1;
}

} // namespace quarry

std::size_t
std::hash<quarry::ScanRange>::operator()(const quarry::ScanRange& range) const noexcept {
    const std::size_t text = std::hash<std::string>{}(range.displayString());
    const std::uint64_t bounds =
        (std::uint64_t{range.lowerBound()} << 32) | std::uint64_t{range.upperBound()};
    return text ^ (std::hash<std::uint64_t>{}(bounds) + 0x9E3779B97F4A7C15ULL + (text << 6));
}
