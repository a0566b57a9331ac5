#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/model/raw_value.h"

namespace quarry {

// Label texts keyed by a host's anchor (canonical MAC, else IP text), in code-point order.
using LabelTable = std::map<std::string, std::string, std::less<>>;

// A 48-bit hardware address, built only by parsing text. Accepted forms: six groups of one or
// two hex digits separated by ":" (or "-"), "aabb.ccdd.eeff", and twelve bare hex digits;
// surrounding Unicode white space is ignored; 00:00:00:00:00:00 is refused.
class MACAddress {
public:
    enum class Kind {
        universal,
        local,
        multicast,
        broadcast,
    };

    static std::optional<MACAddress> parse(std::string_view text);
    // "0a:1b:2c:3d:4e:5f" other than all zeros: what canonical() would give back.
    static bool isCanonical(std::string_view text);

    const std::array<std::uint8_t, 6>& bytes() const { return m_bytes; }
    // "0a:1b:2c:3d:4e:5f"
    std::string canonical() const;
    // "0A1B2C3D4E5F", the vendor registry's key form.
    std::string hex() const;
    Kind kind() const;

    // The canonical MAC when `mac` is present and parses, else the IP text unchanged.
    static std::string anchor(const std::optional<std::string>& mac, std::string_view ip);
    // The host's label: under its anchor, else under another written form of its MAC (the
    // smallest such key), else under its IP text.
    static std::optional<std::string>
    label(const LabelTable& table, const std::optional<std::string>& mac, std::string_view ip);

    friend bool operator==(const MACAddress&, const MACAddress&) = default;

private:
    explicit MACAddress(const std::array<std::uint8_t, 6>& bytes) : m_bytes(bytes) {}

    std::array<std::uint8_t, 6> m_bytes;
};

template <> std::optional<MACAddress::Kind> fromRawValue<MACAddress::Kind>(std::string_view raw);
std::string_view rawValue(MACAddress::Kind kind);

} // namespace quarry
