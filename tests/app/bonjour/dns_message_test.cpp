#include "app/bonjour/dns_message.h"

#include "app/bonjour/mdns_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>

namespace {

using namespace quarry::mdns;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kPeer = 0x0A4D0128; // 10.77.1.40

DnsRecord ptr(const std::string& from, const std::string& to, std::uint32_t ttl = 120) {
    return {DnsName::fromDotted(from), rrtype::PTR, kClassIN, false, ttl, DnsName::fromDotted(to)};
}

TEST(DnsMessage, ReadsWhatItWrites) {
    DnsName instance{{"Build Server (2)", "_ssh", "_tcp", "local"}};
    std::vector<DnsRecord> records{
        {DnsName::fromDotted("_ssh._tcp.local"), rrtype::PTR, kClassIN, false, 4500, instance},
        {instance, rrtype::SRV, kClassIN, true, 120,
         SrvData{0, 0, 22, DnsName::fromDotted("build.local")}},
        {instance, rrtype::TXT, kClassIN, true, 4500, TxtStrings{"model=X100", "path=/"}},
        {DnsName::fromDotted("build.local"), rrtype::A, kClassIN, true, 120,
         Ipv4Bytes{10, 77, 1, 40}},
        {DnsName::fromDotted("build.local"), rrtype::AAAA, kClassIN, true, 120, std::monostate{}},
    };
    const Bytes wire = buildResponse(records);
    const auto msg = parseDnsMessage(wire);
    ASSERT_TRUE(msg);
    EXPECT_TRUE(msg->isResponse);
    EXPECT_EQ(msg->opcode, 0);
    EXPECT_EQ(msg->rcode, 0);
    ASSERT_EQ(msg->records.size(), 5u);
    EXPECT_TRUE(std::get<DnsName>(msg->records[0].data).sameAs(instance));
    EXPECT_EQ(msg->records[0].data.index(), 2u);
    EXPECT_EQ(std::get<SrvData>(msg->records[1].data).port, 22);
    EXPECT_TRUE(msg->records[1].cacheFlush);
    EXPECT_EQ(msg->records[1].rrclass, kClassIN);
    EXPECT_EQ(std::get<TxtStrings>(msg->records[2].data), (TxtStrings{"model=X100", "path=/"}));
    EXPECT_EQ(std::get<Ipv4Bytes>(msg->records[3].data), (Ipv4Bytes{10, 77, 1, 40}));
    EXPECT_EQ(msg->records[4].type, rrtype::AAAA); // unread type: skipped by its length

    const auto query =
        parseDnsMessage(buildQuery({{DnsName::fromDotted("_ssh._tcp.local"), rrtype::PTR, true}}));
    ASSERT_TRUE(query);
    EXPECT_FALSE(query->isResponse);
    ASSERT_EQ(query->questions.size(), 1u);
    EXPECT_TRUE(query->questions[0].unicastResponse);
}

// Header of a response with one answer.
Bytes header(std::uint16_t answers = 1) {
    return {0, 0, 0x84, 0, 0, 0, 0, static_cast<std::uint8_t>(answers), 0, 0, 0, 0};
}

Bytes append(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes kPtrTail = {0, 12, 0, 1, 0, 0, 0, 120};

TEST(DnsMessage, FollowsBackwardPointers) {
    // Second record's name is "x" + pointer to the first name ("_ssh._tcp.local").
    Bytes first = append(
        header(2), {4, '_', 's', 's', 'h', 4, '_', 't', 'c', 'p', 5, 'l', 'o', 'c', 'a', 'l', 0});
    first = append(first, {0, 1, 0, 1, 0, 0, 0, 120, 0, 4, 10, 0, 0, 1});
    const Bytes wire =
        append(first, {1, 'x', 0xC0, 12, 0, 1, 0, 1, 0, 0, 0, 120, 0, 4, 10, 0, 0, 2});
    const auto msg = parseDnsMessage(wire);
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->records[1].name.dotted(), "x._ssh._tcp.local.");
}

TEST(DnsMessage, RefusesHostileMessages) {
    const Bytes label63(64, 63);
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const std::vector<Case> cases{
        {"empty", {}},
        {"short header", {0, 0, 0x84}},
        {"pointer to itself", append(header(), append({0xC0, 12}, kPtrTail))},
        {"pointer forward", append(header(), append({0xC0, 14, 0}, kPtrTail))},
        {"pointer out of message", append(header(), append({0xFF, 0xFF}, kPtrTail))},
        {"two pointers in a loop",
         append(header(), append({1, 'a', 0xC0, 14, 0xC0, 12}, kPtrTail))},
        {"label past the end", append(header(), {40, 'a', 'b'})},
        {"obsolete label type", append(header(), append({0x40, 0}, kPtrTail))},
        {"counts that cannot fit", {0, 0, 0x84, 0, 0, 0, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"rdata past the end", append(header(), {0, 0, 1, 0, 1, 0, 0, 0, 1, 0xFF, 0xFF, 1, 2})},
        {"A record of 5 bytes", append(header(), {0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 5, 1, 2, 3, 4, 5})},
        {"TXT string past its rdata",
         append(header(), {0, 0, 16, 0, 1, 0, 0, 0, 1, 0, 2, 9, 'a', 0, 0})},
        {"PTR name past its rdata",
         append(header(), {0, 0, 12, 0, 1, 0, 0, 0, 1, 0, 2, 3, 'a', 'b', 'c', 0})},
        {"oversized datagram", Bytes(kMaxMessageSize + 1, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(parseDnsMessage(c.bytes)) << c.what;
    }
    // A name of five 63-byte labels is longer than 255 octets.
    Bytes longName = header();
    for (int i = 0; i < 5; ++i) {
        longName.push_back(63);
        longName.insert(longName.end(), 63, 'a');
    }
    longName.push_back(0);
    EXPECT_FALSE(parseDnsMessage(append(longName, kPtrTail)));
}

// A record holding a chain of `hops - 1` pointers (each to the one before, the first to the name
// "a." at offset 12) in an unread rdata, then an A record named by a pointer to the chain's end:
// reading that name takes `hops` jumps, all backwards.
Bytes pointerChain(std::size_t hops) {
    Bytes wire = append(header(2), {1, 'a', 0, 0, 99, 0, 1, 0, 0, 0, 120});
    const std::size_t links = hops - 1;
    wire.push_back(static_cast<std::uint8_t>(links * 2 >> 8));
    wire.push_back(static_cast<std::uint8_t>(links * 2 & 0xFF));
    std::size_t previous = 12;
    for (std::size_t i = 0; i < links; ++i) {
        const std::size_t here = wire.size();
        wire.push_back(static_cast<std::uint8_t>(0xC0 | previous >> 8));
        wire.push_back(static_cast<std::uint8_t>(previous & 0xFF));
        previous = here;
    }
    wire.push_back(static_cast<std::uint8_t>(0xC0 | previous >> 8));
    wire.push_back(static_cast<std::uint8_t>(previous & 0xFF));
    return append(wire, {0, 1, 0, 1, 0, 0, 0, 120, 0, 4, 10, 0, 0, 1});
}

TEST(DnsMessage, PointerHopsPerNameAreCapped) {
    // Backward-only pointers cannot loop, but a chain of thousands of them made every name that
    // points at its end cost thousands of jumps.
    const struct {
        std::size_t hops;
        bool accepted;
    } cases[] = {{1, true}, {kMaxPointerHops, true}, {kMaxPointerHops + 1, false}, {4000, false}};
    for (const auto& c : cases) {
        const auto msg = parseDnsMessage(pointerChain(c.hops));
        EXPECT_EQ(msg.has_value(), c.accepted) << c.hops << " hops";
        if (msg) {
            EXPECT_EQ(msg->records[1].name.dotted(), "a.");
        }
    }
}

Bytes readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t wireLength(const DnsName& name) {
    std::size_t length = 1;
    for (const auto& label : name.labels) {
        length += 1 + label.size();
    }
    return length;
}

bool isSoundName(const DnsName& name) {
    return wireLength(name) <= kMaxNameLength &&
           std::all_of(name.labels.begin(), name.labels.end(),
                       [](const std::string& l) { return !l.empty() && l.size() <= 63; });
}

// What every message the parser accepts must satisfy, whatever the bytes were.
void expectSound(const DnsMessage& msg, const Bytes& wire) {
    const auto count = [&](std::size_t at) { return std::size_t{wire[at]} << 8 | wire[at + 1]; };
    ASSERT_EQ(msg.questions.size(), count(4));
    ASSERT_EQ(msg.records.size(), count(6) + count(8) + count(10));
    for (const auto& q : msg.questions) {
        EXPECT_TRUE(isSoundName(q.name));
    }
    for (const auto& r : msg.records) {
        EXPECT_TRUE(isSoundName(r.name));
        EXPECT_LE(r.rrclass, 0x7FFF);
        switch (r.type) {
        case rrtype::A:
            EXPECT_TRUE(std::holds_alternative<Ipv4Bytes>(r.data));
            break;
        case rrtype::PTR:
            ASSERT_TRUE(std::holds_alternative<DnsName>(r.data));
            EXPECT_TRUE(isSoundName(std::get<DnsName>(r.data)));
            break;
        case rrtype::SRV:
            ASSERT_TRUE(std::holds_alternative<SrvData>(r.data));
            EXPECT_TRUE(isSoundName(std::get<SrvData>(r.data).target));
            break;
        case rrtype::TXT: {
            ASSERT_TRUE(std::holds_alternative<TxtStrings>(r.data));
            std::size_t total = 0;
            for (const auto& s : std::get<TxtStrings>(r.data)) {
                EXPECT_TRUE(!s.empty() && s.size() <= 255);
                total += s.size() + 1;
            }
            EXPECT_LE(total, wire.size());
            break;
        }
        default:
            EXPECT_TRUE(std::holds_alternative<std::monostate>(r.data));
        }
    }
    // Written out uncompressed and read again, the records come back the same.
    const Bytes rewritten = buildResponse(msg.records);
    const auto again = parseDnsMessage(rewritten);
    ASSERT_TRUE(again || rewritten.size() > kMaxMessageSize);
    if (again) {
        EXPECT_EQ(buildResponse(again->records), rewritten);
    }
}

// Real answers of the lab's responders, which compress their names, and mutants of them: bytes
// flipped, pointers moved to other earlier offsets, counts changed and tails cut; and random
// datagrams.
TEST(DnsMessage, MutatedRealAnswersParseSoundlyOrNotAtAll) {
    std::vector<Bytes> seeds;
    for (const char* file : {"lab_responder_all_services", "lab_bridge_announcement",
                             "lab_bridge_goodbye", "lab_device_info_utf8"}) {
        seeds.push_back(readFile(std::string(QUARRYMAP_TEST_DATA_DIR "/mdns/") + file + ".bin"));
        const auto msg = parseDnsMessage(seeds.back());
        ASSERT_TRUE(msg) << file;
        expectSound(*msg, seeds.back());
    }
    std::mt19937 rng(20261214);
    MdnsCache cache(256);
    const auto now = MdnsCache::Clock::now();
    int accepted = 0;
    int acceptedWithMovedPointer = 0;
    for (int i = 0; i < 40000; ++i) {
        Bytes bytes = seeds[rng() % seeds.size()];
        bool movedPointer = false;
        switch (i % 5) {
        case 0:
            for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) {
                bytes[12 + rng() % (bytes.size() - 12)] = static_cast<std::uint8_t>(rng());
            }
            break;
        case 1:
        case 2: {
            std::vector<std::size_t> pointers;
            for (std::size_t at = 12; at + 1 < bytes.size(); ++at) {
                if ((bytes[at] & 0xC0) == 0xC0) {
                    pointers.push_back(at);
                }
            }
            const std::size_t at = pointers[rng() % pointers.size()];
            const std::size_t target = rng() % at;
            bytes[at] = static_cast<std::uint8_t>(0xC0 | target >> 8);
            bytes[at + 1] = static_cast<std::uint8_t>(target & 0xFF);
            movedPointer = true;
            break;
        }
        case 3:
            bytes[4 + rng() % 8] = static_cast<std::uint8_t>(rng() % 4);
            bytes.resize(12 + rng() % (bytes.size() - 11));
            break;
        default:
            bytes.resize(rng() % 600);
            for (auto& b : bytes) {
                b = static_cast<std::uint8_t>(rng());
            }
            if (bytes.size() > 12) {
                bytes[2] |= 0x80; // mostly look like responses
                bytes[6] = 0;
                bytes[7] = static_cast<std::uint8_t>(rng() % 8);
            }
            break;
        }
        const auto msg = parseDnsMessage(bytes);
        if (!msg) {
            continue;
        }
        ++accepted;
        acceptedWithMovedPointer += movedPointer ? 1 : 0;
        expectSound(*msg, bytes);
        for (const auto& r : msg->records) {
            cache.add(1, kPeer, r, now);
        }
    }
    // The mutants reach the pointer-following code and often get through it.
    EXPECT_GT(acceptedWithMovedPointer, 1000);
    EXPECT_GT(accepted, acceptedWithMovedPointer);
    EXPECT_LE(cache.size(), 256u);
}

TEST(MdnsCache, FloodStaysWithinCapacity) {
    MdnsCache cache(100);
    const auto now = MdnsCache::Clock::now();
    for (int i = 0; i < 10000; ++i) {
        cache.add(
            1, kPeer,
            ptr("_http._tcp.local", "host" + std::to_string(i) + "._http._tcp.local", 100 + i % 50),
            now);
    }
    EXPECT_EQ(cache.size(), 100u);
}

TEST(MdnsCache, GoodbyeAndCacheFlushExpireAfterOneSecond) {
    using namespace std::chrono_literals;
    MdnsCache cache;
    const auto t0 = MdnsCache::Clock::now();
    const auto name = DnsName::fromDotted("_ssh._tcp.local");
    cache.add(2, kPeer, ptr("_ssh._tcp.local", "a._ssh._tcp.local"), t0);
    cache.add(2, kPeer, ptr("_SSH._tcp.local", "b._ssh._tcp.local"), t0);
    cache.add(3, kPeer, ptr("_ssh._tcp.local", "a._ssh._tcp.local"), t0);
    EXPECT_EQ(cache.find(name, rrtype::PTR).size(), 3u);
    EXPECT_EQ(cache.find(name, rrtype::PTR, 2).size(), 2u);

    cache.add(2, kPeer, ptr("_ssh._tcp.local", "a._ssh._tcp.local", 0), t0 + 5s); // goodbye
    cache.expire(t0 + 5500ms);
    EXPECT_EQ(cache.find(name, rrtype::PTR, 2).size(), 2u);
    cache.expire(t0 + 6s);
    EXPECT_EQ(cache.find(name, rrtype::PTR, 2).size(), 1u);

    // A cache-flush A record replaces the older address of its name on its interface.
    const auto host = DnsName::fromDotted("a.local");
    cache.add(2, kPeer, {host, rrtype::A, kClassIN, true, 120, Ipv4Bytes{10, 0, 0, 1}}, t0);
    cache.add(2, kPeer, {host, rrtype::A, kClassIN, true, 120, Ipv4Bytes{10, 0, 0, 2}}, t0 + 10s);
    cache.expire(t0 + 11s);
    const auto left = cache.find(host, rrtype::A, 2);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(std::get<Ipv4Bytes>(left[0]->record.data), (Ipv4Bytes{10, 0, 0, 2}));

    // PTR records are shared: a cache-flush bit on one does not drop another responder's.
    auto flushing = ptr("_ssh._tcp.local", "c._ssh._tcp.local");
    flushing.cacheFlush = true;
    cache.add(3, kPeer, flushing, t0 + 10s);
    cache.expire(t0 + 12s);
    EXPECT_EQ(cache.find(name, rrtype::PTR, 3).size(), 2u);

    // Expiry by TTL, with refresh queries at 80 % and 90 % first.
    EXPECT_TRUE(cache.refreshDue(t0 + 10s).empty());
    EXPECT_EQ(cache.refreshDue(t0 + 97s).size(), 2u); // the two PTRs of t0 (80 % of 120 s)
    EXPECT_TRUE(cache.refreshDue(t0 + 98s).empty());  // asked once per threshold
    cache.expire(t0 + 131s);
    EXPECT_TRUE(cache.find(name, rrtype::PTR).empty());
}

} // namespace

namespace {

using namespace std::chrono_literals;

TEST(MdnsCache, TtlsAreCappedAt75Minutes) {
    MdnsCache cache;
    const auto t0 = MdnsCache::Clock::now();
    cache.add(1, kPeer, ptr("_ssh._tcp.local", "a._ssh._tcp.local", 0xFFFFFFFF), t0);
    const auto name = DnsName::fromDotted("_ssh._tcp.local");
    ASSERT_EQ(cache.find(name, rrtype::PTR).size(), 1u);
    EXPECT_EQ(cache.find(name, rrtype::PTR)[0]->originalTtl, MdnsCache::kMaxTtl);
    cache.expire(t0 + std::chrono::seconds(MdnsCache::kMaxTtl) + 1s);
    EXPECT_TRUE(cache.find(name, rrtype::PTR).empty());
}

TEST(MdnsCache, AFloodReplacesOnlyItsSendersRecords) {
    constexpr std::uint32_t kFlooder = 0x0A4D0163;
    MdnsCache cache(100);
    const auto t0 = MdnsCache::Clock::now();
    for (const char* instance : {"a", "b", "c"}) {
        cache.add(1, kPeer, ptr("_ipp._tcp.local", std::string(instance) + "._ipp._tcp.local"), t0);
    }
    for (int i = 0; i < 4096; ++i) {
        cache.add(
            1, kFlooder,
            ptr("_http._tcp.local", "x" + std::to_string(i) + "._http._tcp.local", 0xFFFFFFFF),
            t0 + 1s);
    }
    EXPECT_EQ(cache.size(), 100u);
    EXPECT_EQ(cache.find(DnsName::fromDotted("_ipp._tcp.local"), rrtype::PTR).size(), 3u);
    // A newcomer still gets in, at the flooder's expense.
    cache.add(1, 0x0A4D010B, ptr("_ssh._tcp.local", "d._ssh._tcp.local"), t0 + 2s);
    EXPECT_EQ(cache.find(DnsName::fromDotted("_ssh._tcp.local"), rrtype::PTR).size(), 1u);
    EXPECT_EQ(cache.find(DnsName::fromDotted("_ipp._tcp.local"), rrtype::PTR).size(), 3u);
    EXPECT_EQ(cache.size(), 100u);
}

// A record asked for twice without being heard again goes ten seconds after the second query,
// long before its TTL: a lost goodbye no longer leaves a service listed for 75 minutes.
TEST(MdnsCache, RecordsThatStopAnsweringQueriesAreFlushed) {
    const auto t0 = MdnsCache::Clock::now();
    const DnsRecord record = ptr("_hue._tcp.local", "Bridge._hue._tcp.local", 4500);
    const DnsQuestion ask{record.name, rrtype::PTR, false};
    struct Query {
        std::chrono::seconds at;
        DnsQuestion question;
        int interfaceIndex = 1;
        std::vector<DnsRecord> knownAnswers = {};
    };
    const struct {
        const char* what;
        std::vector<Query> queries;
        std::optional<std::chrono::seconds> answeredAt;
        bool kept; // at 30 s
    } cases[] = {
        {"two unanswered queries", {{1s, ask}, {3s, ask}}, {}, false},
        {"a query of any type", {{1s, ask}, {3s, {record.name, rrtype::ANY, false}}}, {}, false},
        {"one unanswered query", {{1s, ask}}, {}, true},
        {"answered after the second query", {{1s, ask}, {3s, ask}}, 5s, true},
        {"answered between the queries", {{1s, ask}, {3s, ask}, {4s, ask}}, 2s, true},
        {"asked on another link", {{1s, ask, 2}, {3s, ask, 2}}, {}, true},
        {"asked for a unicast answer",
         {{1s, {record.name, rrtype::PTR, true}}, {3s, {record.name, rrtype::PTR, true}}},
         {},
         true},
        {"asked for another type", {{1s, {record.name, rrtype::TXT, false}}, {3s, ask}}, {}, true},
        {"listed as a known answer", {{1s, ask, 1, {record}}, {3s, ask, 1, {record}}}, {}, true},
    };
    for (const auto& c : cases) {
        MdnsCache cache;
        cache.add(1, kPeer, record, t0);
        for (const auto& q : c.queries) {
            if (c.answeredAt && *c.answeredAt < q.at) {
                cache.add(1, kPeer, record, t0 + *c.answeredAt);
            }
            cache.queried(q.interfaceIndex, q.question, q.knownAnswers, t0 + q.at);
        }
        if (c.answeredAt && *c.answeredAt > c.queries.back().at) {
            cache.add(1, kPeer, record, t0 + *c.answeredAt);
        }
        cache.expire(t0 + c.queries.back().at + 9s);
        EXPECT_EQ(cache.size(), 1u) << c.what << ": gone before its ten seconds";
        cache.expire(t0 + 30s);
        EXPECT_EQ(cache.size(), c.kept ? 1u : 0u) << c.what;
    }
}

} // namespace
