#include "app/bonjour/dns_message.h"

#include "core/text/ascii_case.h"

#include <algorithm>

namespace quarry::mdns {

namespace {

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t offset() const { return m_pos; }
    std::size_t remaining() const { return m_bytes.size() - m_pos; }

    bool u8(std::uint8_t& out) {
        if (remaining() < 1) {
            return false;
        }
        out = m_bytes[m_pos++];
        return true;
    }
    bool u16(std::uint16_t& out) {
        if (remaining() < 2) {
            return false;
        }
        out = static_cast<std::uint16_t>(m_bytes[m_pos] << 8 | m_bytes[m_pos + 1]);
        m_pos += 2;
        return true;
    }
    bool u32(std::uint32_t& out) {
        std::uint16_t hi = 0;
        std::uint16_t lo = 0;
        if (!u16(hi) || !u16(lo)) {
            return false;
        }
        out = static_cast<std::uint32_t>(hi) << 16 | lo;
        return true;
    }
    bool bytes(std::size_t n, std::string& out) {
        if (remaining() < n) {
            return false;
        }
        out.assign(reinterpret_cast<const char*>(m_bytes.data() + m_pos), n);
        m_pos += n;
        return true;
    }
    bool skip(std::size_t n) {
        if (remaining() < n) {
            return false;
        }
        m_pos += n;
        return true;
    }

    // A name at the current position, with compression. Every pointer must point before the
    // label that holds it, so each jump goes strictly backwards and the walk ends; the jumps of one
    // name are capped as well.
    bool name(DnsName& out) {
        out.labels.clear();
        std::size_t pos = m_pos;
        std::size_t limit = m_pos; // a pointer must point below this offset
        bool jumped = false;
        std::size_t hops = 0;
        std::size_t wireLength = 1; // the final root label
        while (true) {
            if (pos >= m_bytes.size()) {
                return false;
            }
            const std::uint8_t len = m_bytes[pos];
            if ((len & 0xC0) == 0xC0) {
                if (pos + 1 >= m_bytes.size()) {
                    return false;
                }
                const std::size_t target =
                    static_cast<std::size_t>(len & 0x3F) << 8 | m_bytes[pos + 1];
                if (target >= limit || target >= pos || ++hops > kMaxPointerHops) {
                    return false;
                }
                if (!jumped) {
                    m_pos = pos + 2;
                    jumped = true;
                }
                limit = target;
                pos = target;
                continue;
            }
            if ((len & 0xC0) != 0) {
                return false; // the 0x40 and 0x80 label types are obsolete
            }
            if (len == 0) {
                if (!jumped) {
                    m_pos = pos + 1;
                }
                return true;
            }
            wireLength += 1 + len;
            if (wireLength > kMaxNameLength || pos + 1 + len > m_bytes.size()) {
                return false;
            }
            out.labels.emplace_back(reinterpret_cast<const char*>(m_bytes.data() + pos + 1), len);
            pos += 1 + len;
        }
    }

    // A reader over the next n bytes that still sees the whole message for compression.
    bool sub(std::size_t n, Reader& out) const {
        if (remaining() < n) {
            return false;
        }
        out = Reader(m_bytes.first(m_pos + n));
        out.m_pos = m_pos;
        return true;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

bool readRecordData(Reader& r, std::uint16_t type, std::uint16_t rdlength, RecordData& out) {
    Reader rd(std::span<const std::uint8_t>{});
    if (!r.sub(rdlength, rd)) {
        return false;
    }
    bool ok = true;
    switch (type) {
    case rrtype::A: {
        Ipv4Bytes ip{};
        if (rdlength != 4) {
            return false;
        }
        for (auto& b : ip) {
            rd.u8(b);
        }
        out = ip;
        break;
    }
    case rrtype::PTR: {
        DnsName target;
        ok = rd.name(target) && rd.remaining() == 0;
        out = std::move(target);
        break;
    }
    case rrtype::SRV: {
        SrvData srv;
        ok = rd.u16(srv.priority) && rd.u16(srv.weight) && rd.u16(srv.port) &&
             rd.name(srv.target) && rd.remaining() == 0;
        out = std::move(srv);
        break;
    }
    case rrtype::TXT: {
        TxtStrings strings;
        while (ok && rd.remaining() > 0) {
            std::uint8_t len = 0;
            std::string s;
            ok = rd.u8(len) && rd.bytes(len, s);
            if (ok && !s.empty()) {
                strings.push_back(std::move(s));
            }
        }
        out = std::move(strings);
        break;
    }
    default:
        out = std::monostate{};
        break;
    }
    return ok && r.skip(rdlength);
}

void putU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    putU16(out, static_cast<std::uint16_t>(v >> 16));
    putU16(out, static_cast<std::uint16_t>(v & 0xFFFF));
}

void putName(std::vector<std::uint8_t>& out, const DnsName& name) {
    for (const auto& label : name.labels) {
        const auto len = std::min<std::size_t>(label.size(), 63);
        out.push_back(static_cast<std::uint8_t>(len));
        out.insert(out.end(), label.begin(), label.begin() + static_cast<std::ptrdiff_t>(len));
    }
    out.push_back(0);
}

void putHeader(std::vector<std::uint8_t>& out, bool response, std::size_t questions,
               std::size_t answers) {
    putU16(out, 0);
    putU16(out, response ? 0x8400 : 0); // a response is authoritative
    putU16(out, static_cast<std::uint16_t>(questions));
    putU16(out, static_cast<std::uint16_t>(answers));
    putU16(out, 0);
    putU16(out, 0);
}

} // namespace

DnsName DnsName::fromDotted(std::string_view dotted) {
    DnsName name;
    while (!dotted.empty()) {
        const auto dot = dotted.find('.');
        name.labels.emplace_back(dotted.substr(0, dot));
        if (dot == std::string_view::npos) {
            break;
        }
        dotted.remove_prefix(dot + 1);
    }
    return name;
}

std::string DnsName::dotted() const {
    std::string out;
    for (const auto& label : labels) {
        out += label;
        out += '.';
    }
    return out.empty() ? "." : out;
}

bool DnsName::sameAs(const DnsName& other) const {
    return std::equal(labels.begin(), labels.end(), other.labels.begin(), other.labels.end(),
                      text::equalsIgnoringAsciiCase);
}

std::string DnsName::key() const {
    std::string out;
    for (const auto& label : labels) {
        // Length-prefixed, so a dot inside a label cannot make two names collide.
        out += std::to_string(label.size());
        out += ':';
        for (char c : label) {
            out += text::asciiLower(c);
        }
    }
    return out;
}

std::optional<DnsMessage> parseDnsMessage(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kMaxMessageSize) {
        return std::nullopt;
    }
    Reader r(bytes);
    DnsMessage msg;
    std::uint16_t flags = 0;
    std::uint16_t qd = 0;
    std::uint16_t an = 0;
    std::uint16_t ns = 0;
    std::uint16_t ar = 0;
    if (!r.u16(msg.id) || !r.u16(flags) || !r.u16(qd) || !r.u16(an) || !r.u16(ns) || !r.u16(ar)) {
        return std::nullopt;
    }
    msg.isResponse = (flags & 0x8000) != 0;
    msg.truncated = (flags & 0x0200) != 0;
    msg.opcode = static_cast<std::uint8_t>((flags >> 11) & 0x0F);
    msg.rcode = static_cast<std::uint8_t>(flags & 0x0F);
    // Each question takes at least 5 bytes and each record 11: counts that cannot fit are lies.
    const std::size_t records = std::size_t{an} + ns + ar;
    if (std::size_t{qd} * 5 + records * 11 > r.remaining()) {
        return std::nullopt;
    }
    msg.questions.reserve(qd);
    for (std::uint16_t i = 0; i < qd; ++i) {
        DnsQuestion q;
        std::uint16_t qclass = 0;
        if (!r.name(q.name) || !r.u16(q.type) || !r.u16(qclass)) {
            return std::nullopt;
        }
        q.unicastResponse = (qclass & 0x8000) != 0;
        msg.questions.push_back(std::move(q));
    }
    msg.records.reserve(records);
    for (std::size_t i = 0; i < records; ++i) {
        DnsRecord rec;
        std::uint16_t rrclass = 0;
        std::uint16_t rdlength = 0;
        if (!r.name(rec.name) || !r.u16(rec.type) || !r.u16(rrclass) || !r.u32(rec.ttl) ||
            !r.u16(rdlength) || !readRecordData(r, rec.type, rdlength, rec.data)) {
            return std::nullopt;
        }
        rec.cacheFlush = (rrclass & 0x8000) != 0;
        rec.rrclass = rrclass & 0x7FFF;
        msg.records.push_back(std::move(rec));
    }
    return msg;
}

std::vector<std::uint8_t> buildQuery(const std::vector<DnsQuestion>& questions) {
    std::vector<std::uint8_t> out;
    putHeader(out, false, questions.size(), 0);
    for (const auto& q : questions) {
        putName(out, q.name);
        putU16(out, q.type);
        putU16(out, static_cast<std::uint16_t>(kClassIN | (q.unicastResponse ? 0x8000 : 0)));
    }
    return out;
}

std::vector<std::uint8_t> buildResponse(const std::vector<DnsRecord>& records) {
    std::vector<std::uint8_t> out;
    putHeader(out, true, 0, records.size());
    for (const auto& rec : records) {
        putName(out, rec.name);
        putU16(out, rec.type);
        putU16(out, static_cast<std::uint16_t>(rec.rrclass | (rec.cacheFlush ? 0x8000 : 0)));
        putU32(out, rec.ttl);
        std::vector<std::uint8_t> rdata;
        if (const auto* ip = std::get_if<Ipv4Bytes>(&rec.data)) {
            rdata.assign(ip->begin(), ip->end());
        } else if (const auto* target = std::get_if<DnsName>(&rec.data)) {
            putName(rdata, *target);
        } else if (const auto* srv = std::get_if<SrvData>(&rec.data)) {
            putU16(rdata, srv->priority);
            putU16(rdata, srv->weight);
            putU16(rdata, srv->port);
            putName(rdata, srv->target);
        } else if (const auto* txt = std::get_if<TxtStrings>(&rec.data)) {
            for (const auto& s : *txt) {
                const auto len = std::min<std::size_t>(s.size(), 255);
                rdata.push_back(static_cast<std::uint8_t>(len));
                rdata.insert(rdata.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(len));
            }
        }
        putU16(out, static_cast<std::uint16_t>(rdata.size()));
        out.insert(out.end(), rdata.begin(), rdata.end());
    }
    return out;
}

} // namespace quarry::mdns
