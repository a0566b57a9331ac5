#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarry {

// A 128-bit universally unique identifier. `random()` makes a version-4 value; the text form is
// upper-case hexadecimal in 8-4-4-4-12 groups ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
class Uuid {
public:
    // The nil identifier (all zeros).
    Uuid() = default;

    static Uuid random();
    // Reads the 8-4-4-4-12 text form in either letter case; nothing for anything else.
    static std::optional<Uuid> parse(std::string_view text);

    std::string toString() const;
    const std::array<std::uint8_t, 16>& bytes() const { return m_bytes; }
    bool isNil() const;

    friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
    std::array<std::uint8_t, 16> m_bytes{};
};

} // namespace quarry

template <> struct std::hash<quarry::Uuid> {
    std::size_t operator()(const quarry::Uuid& uuid) const noexcept;
};
