#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarry {

// The most addresses one scan may cover. Callers compare ScanRange::totalHostCount with it
// before expanding any range.
inline constexpr std::int64_t kMaxScanAddresses = 65'536;

// Dotted-quad text <-> 32-bit values (first dotted part in the most significant byte).
struct IPv4 {
    // Four decimal parts 0-255 separated by dots; empty parts are skipped ("1..2.3.4"), a
    // leading sign and leading zeros are allowed ("+010" is 10). No trimming.
    static std::optional<std::uint32_t> uint32(std::string_view text);
    // "a.b.c.d" without leading zeros.
    static std::string string(std::uint32_t value);
    // The value of text written exactly as string() writes it; nothing for any other form.
    static std::optional<std::uint32_t> canonical(std::string_view text);
    // 10/8, 127/8, 169.254/16, 172.16/12 or 192.168/16; false for text that does not read.
    static bool isPrivate(std::string_view text);
};

// One inclusive block of addresses and the text it was read from. lowerBound <= upperBound.
class ScanRange {
public:
    struct ParseAllResult {
        std::vector<ScanRange> ranges;
        // 1-based position of the first piece that did not read.
        std::optional<int> firstInvalidIndex;
    };

    // Trims spaces and tabs, then reads a CIDR block, a dash range or a single address.
    static std::optional<ScanRange> parse(std::string_view text);
    // "address/prefix"; below /31 the network and broadcast addresses are left out.
    static std::optional<ScanRange> cidr(std::string_view text);
    // Two full addresses joined by "-" (spaces and tabs around each allowed), second >= first.
    static std::optional<ScanRange> range(std::string_view text);
    // One address, text kept unchanged.
    static std::optional<ScanRange> singleIP(std::string_view text);
    // A comma list; stops at the first piece that does not read.
    static ParseAllResult parseAll(std::string_view text);

    // Sum of the sizes (overlaps counted twice), saturating; never expands a range.
    static std::int64_t totalHostCount(const std::vector<ScanRange>& ranges);
    // Every address of every range once, ascending. Check totalHostCount first: the result
    // grows with it.
    static std::vector<std::string> uniqueAddresses(const std::vector<ScanRange>& ranges);

    const std::string& displayString() const { return m_displayString; }
    std::uint32_t lowerBound() const { return m_lowerBound; }
    std::uint32_t upperBound() const { return m_upperBound; }

    // Every address from lowerBound to upperBound, ascending.
    std::vector<std::string> addresses() const;
    bool contains(std::uint32_t value) const;
    // upperBound - lowerBound + 1 (up to 4,294,967,296).
    std::int64_t hostCount() const;

    friend bool operator==(const ScanRange&, const ScanRange&) = default;

private:
    ScanRange(std::string displayString, std::uint32_t lower, std::uint32_t upper);

    std::string m_displayString;
    std::uint32_t m_lowerBound;
    std::uint32_t m_upperBound;
};

} // namespace quarry

template <> struct std::hash<quarry::ScanRange> {
    std::size_t operator()(const quarry::ScanRange& range) const noexcept;
};
