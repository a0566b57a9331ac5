#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// DNS messages as multicast DNS carries them (RFC 1035, RFC 6762): a parser for untrusted
// datagrams and a builder for queries. The parser bounds every length by the bytes received,
// follows compression pointers only backwards (so loops are impossible) and at most
// kMaxPointerHops times per name, and refuses names over 255 octets; a malformed message is
// refused whole.
namespace quarry::mdns {

namespace rrtype {
inline constexpr std::uint16_t A = 1;
inline constexpr std::uint16_t PTR = 12;
inline constexpr std::uint16_t TXT = 16;
inline constexpr std::uint16_t AAAA = 28;
inline constexpr std::uint16_t SRV = 33;
inline constexpr std::uint16_t ANY = 255;
} // namespace rrtype

inline constexpr std::uint16_t kClassIN = 1;
inline constexpr std::size_t kMaxMessageSize = 9000; // RFC 6762 section 17
inline constexpr std::size_t kMaxNameLength = 255;
// Real encoders need a jump or two per name; the cap keeps a crafted chain from making every name
// that points into it cost thousands of jumps.
inline constexpr std::size_t kMaxPointerHops = 16;

// A domain name as its labels; a label may hold any bytes, dots and spaces included (DNS-SD
// instance names). Names compare without regard to ASCII case.
struct DnsName {
    std::vector<std::string> labels;

    static DnsName fromDotted(std::string_view dotted); // "_ssh._tcp.local" (no escapes)
    std::string dotted() const;                         // "_ssh._tcp.local."
    bool sameAs(const DnsName& other) const;
    std::string key() const; // lower-cased dotted form, for maps
};

struct SrvData {
    std::uint16_t priority = 0;
    std::uint16_t weight = 0;
    std::uint16_t port = 0;
    DnsName target;
};

using Ipv4Bytes = std::array<std::uint8_t, 4>;
using TxtStrings = std::vector<std::string>;
using RecordData = std::variant<std::monostate, Ipv4Bytes, DnsName, SrvData, TxtStrings>;

struct DnsRecord {
    DnsName name;
    std::uint16_t type = 0;
    std::uint16_t rrclass = 0; // without the cache-flush bit
    bool cacheFlush = false;
    std::uint32_t ttl = 0;
    RecordData data; // monostate for types we do not read
};

struct DnsQuestion {
    DnsName name;
    std::uint16_t type = 0;
    bool unicastResponse = false;
};

struct DnsMessage {
    std::uint16_t id = 0;
    bool isResponse = false;
    bool truncated = false; // TC: a query's known answers go on in the next datagram
    std::uint8_t opcode = 0;
    std::uint8_t rcode = 0;
    std::vector<DnsQuestion> questions;
    std::vector<DnsRecord> records; // answers, authority and additional records in wire order
};

std::optional<DnsMessage> parseDnsMessage(std::span<const std::uint8_t> bytes);

// A multicast query (id 0) for the given questions, names uncompressed.
std::vector<std::uint8_t> buildQuery(const std::vector<DnsQuestion>& questions);

// A response holding the given records (used by tests to craft datagrams).
std::vector<std::uint8_t> buildResponse(const std::vector<DnsRecord>& records);

} // namespace quarry::mdns
