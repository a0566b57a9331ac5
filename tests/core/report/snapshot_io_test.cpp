#include "core/report/snapshot_io.h"

#include "core/model/host_fields.h"
#include "core/model/ipv4.h"
#include "core/model/localization.h"
#include "core/report/json_fields.h"
#include "core/text/date_text.h"
#include "support/host_samples.h"
#include "support/language_guard.h"
#include "support/locale_fixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <stop_token>
#include <string>
#include <vector>

namespace quarry {
namespace {

using namespace std::chrono;
using Record = Host;
using Kind = DecodingError::Kind;

class SnapshotIOTest : public ::testing::Test {
protected:
    LanguageGuard english{AppLanguage::en};
};

const sys_seconds kSaved = sys_days{2026y / 10 / 14} + 17h + 46min + 40s;

// As saved records are: without identity.
Record record(std::string ip) {
    Record r;
    r.id = Uuid();
    r.ip = std::move(ip);
    return r;
}

// Fourteen records covering every field, every status and role, odd texts and the edges of
// numbers.
std::vector<Record> fourteenRecords() {
    std::vector<Record> records;
    Record full = record("192.168.1.1");
    full.hostname = "box.lan";
    full.mac = "AA-BB-CC-DD-EE-FF";
    full.vendorStatus = VendorStatus::matched;
    full.vendor = "Acme, Inc. / \"Labs\"";
    full.rttMs = 0.1;
    full.ttl = 255;
    full.netbiosName = "BOX";
    full.workgroup = "";
    full.openPorts = {443, 22, 22};
    full.serviceTitle = "Login \u2014 R\u00E9seau \U0001F600";
    full.model = "MacBookPro18,3";
    full.bonjourName = "Box";
    full.services = {"Imprimante", "SSH"};
    full.role = Host::Role::gateway;
    full.status = Host::Status::alive;
    records.push_back(full);
    for (int i = 2; i <= 14; ++i) {
        Record r = record("10.0.0." + std::to_string(i));
        switch (i % 7) {
        case 0:
            r.status = Host::Status::dead;
            r.rttMs = 1e-300;
            break;
        case 1:
            r.status = Host::Status::scanning;
            r.rttMs = 123456789.123;
            break;
        case 2:
            r.role = Host::Role::thisMac;
            r.vendorStatus = VendorStatus::historical;
            break;
        case 3:
            r.hostname = "line\nbreak\ttab\u0001";
            r.ttl = 0;
            if (i == 10)
                r.ttl = std::numeric_limits<int>::max();
            break;
        case 4:
            r.openPorts = {65535, 1, std::numeric_limits<int>::max()};
            r.services = {};
            break;
        case 5:
            r.mac = "not a mac";
            r.vendorStatus = VendorStatus::invalidAddress;
            break;
        default:
            r.rttMs = 12.96;
            break;
        }
        records.push_back(r);
    }
    return records;
}

ScanSnapshot sampleSnapshot() {
    ScanSnapshot s;
    s.version = ScanSnapshot::currentVersion;
    s.createdAt = kSaved;
    s.rangeInput = "192.168.1.0/24";
    s.hosts = fourteenRecords();
    s.labels = {{"aa:bb:cc:dd:ee:ff", "Box"}, {"10.0.0.4", "Printer"}, {"10.0.0.5", "Caf\u00E9"}};
    return s;
}

TEST_F(SnapshotIOTest, WriteReadWriteGivesTheSameBytesAndLosesNothing) {
    ScanSnapshot original = sampleSnapshot();
    auto bytes = SnapshotIO::encode(original);
    ASSERT_TRUE(bytes) << bytes.error().description;
    EXPECT_NE(bytes->find("\"rangeInput\": \"192.168.1.0/24\""), std::string::npos);
    EXPECT_NE(bytes->find("\"createdAt\": \"2026-10-14T17:46:40Z\""), std::string::npos);

    auto read = SnapshotIO::decode(*bytes);
    ASSERT_TRUE(read) << JsonFields::describe(read.error());
    EXPECT_EQ(read->version, 1);
    EXPECT_EQ(read->createdAt, kSaved);
    EXPECT_EQ(read->rangeInput, original.rangeInput);
    EXPECT_EQ(read->hosts, original.hosts);
    EXPECT_EQ(read->labels, original.labels);

    auto again = SnapshotIO::encode(*read);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *bytes);
}

// Field by field, so that a new finding's reader and writer are both there.
TEST_F(SnapshotIOTest, EverySavedFindingComesBack) {
    ScanSnapshot original = sampleSnapshot();
    original.hosts = {testing::withEverySample(record(""))};
    original.hosts.front().ip = "10.0.0.9";
    const auto bytes = SnapshotIO::encode(original);
    ASSERT_TRUE(bytes) << bytes.error().description;
    const auto read = SnapshotIO::decode(*bytes);
    ASSERT_TRUE(read) << JsonFields::describe(read.error());
    ASSERT_EQ(read->hosts.size(), 1u);
    HostFields::forEach([&](const auto& field) {
        if (field.saved()) {
            EXPECT_TRUE(read->hosts.front().*field.member == original.hosts.front().*field.member)
                << field.key;
        }
    });
}

// Under a bound, a document gives the same bytes while it fits, and only its size once it
// passes: at every bound around the size, whether it ends in a host, a label or the tail.
TEST_F(SnapshotIOTest, ABoundKeepsTheBytesThatFitAndMeasuresTheRest) {
    ScanSnapshot s = sampleSnapshot();
    const std::string whole = SnapshotIO::encode(s).value();
    for (std::uintmax_t bound :
         {std::uintmax_t{0}, std::uintmax_t{100}, std::uintmax_t{whole.size() / 2},
          std::uintmax_t{whole.size() - 1}, std::uintmax_t{whole.size()},
          std::uintmax_t{whole.size() + 1}, std::numeric_limits<std::uintmax_t>::max()}) {
        const auto bytes = SnapshotIO::encode(s, bound);
        if (bound >= whole.size()) {
            ASSERT_TRUE(bytes) << bound;
            EXPECT_EQ(*bytes, whole) << bound;
        } else {
            ASSERT_FALSE(bytes) << bound;
            EXPECT_EQ(bytes.error().sizeOverBound, whole.size()) << bound;
        }
    }

    std::stop_source stop;
    stop.request_stop();
    const auto stopped = SnapshotIO::encode(s, whole.size(), stop.get_token());
    ASSERT_FALSE(stopped);
    EXPECT_FALSE(stopped.error().sizeOverBound);
}

TEST_F(SnapshotIOTest, DatesOfAnyFourDigitYearGoBothWays) {
    ScanSnapshot s = sampleSnapshot();
    const sys_seconds dates[] = {
        floor<seconds>(sys_days{1969y / 12 / 31} + 23h + 59min + 59s + 500ms),
        sys_days{1600y / 1 / 1},
        sys_days{9999y / 12 / 31} + 23h + 59min + 59s,
    };
    const char* texts[] = {"1969-12-31T23:59:59Z", "1600-01-01T00:00:00Z", "9999-12-31T23:59:59Z"};
    for (int i = 0; i < 3; ++i) {
        s.createdAt = dates[i];
        auto bytes = SnapshotIO::encode(s).value();
        EXPECT_NE(bytes.find(texts[i]), std::string::npos) << texts[i];
        auto read = SnapshotIO::decode(bytes);
        ASSERT_TRUE(read) << JsonFields::describe(read.error());
        EXPECT_EQ(read->createdAt, dates[i]) << texts[i];
    }
}

TEST_F(SnapshotIOTest, ARecordWithoutOptionalFieldsWritesFourKeys) {
    ScanSnapshot s;
    s.createdAt = kSaved;
    s.hosts = {record("10.0.0.7")};
    auto doc = nlohmann::json::parse(SnapshotIO::encode(s).value());
    EXPECT_EQ(doc["hosts"][0], nlohmann::json::parse(R"({"ip":"10.0.0.7","openPorts":[],
                                                        "services":[],"status":{"alive":{}}})"));
    EXPECT_EQ(doc["labels"], nlohmann::json::object());
}

TEST_F(SnapshotIOTest, NonFiniteNumbersAreRefusedNotWrittenAsNull) {
    for (double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
          -std::numeric_limits<double>::infinity()}) {
        ScanSnapshot s = sampleSnapshot();
        s.hosts[3].rttMs = bad;
        auto bytes = SnapshotIO::encode(s);
        ASSERT_FALSE(bytes);
        EXPECT_EQ(bytes.error().codingPath, "hosts[3].rttMs");
    }
}

std::string document(const std::string& hosts, const std::string& rest = "") {
    return R"({"version":1,"createdAt":"2026-10-14T17:46:40Z","rangeInput":"","labels":{},)" +
           rest + R"("hosts":)" + hosts + "}";
}

TEST_F(SnapshotIOTest, OlderAndNewerDocumentsReadWhenTheirShapeFits) {
    // An older document: records with only some keys, null for absent values.
    auto legacy = SnapshotIO::decode(document(
        R"([{"ip":"10.0.0.7"},
            {"ip":"10.0.0.8","hostname":null,"status":{"dead":{},"note":{}},"color":"red"}])",
        R"("version":7,"generator":"future",)"));
    ASSERT_TRUE(legacy) << JsonFields::describe(legacy.error());
    EXPECT_EQ(legacy->version, 7);
    ASSERT_EQ(legacy->hosts.size(), 2u);
    EXPECT_EQ(legacy->hosts[0], record("10.0.0.7"));
    EXPECT_EQ(legacy->hosts[1].hostname, std::nullopt);
    EXPECT_EQ(legacy->hosts[1].status, Host::Status::dead);

    auto offset = SnapshotIO::decode(R"({"version":1,"createdAt":"2026-10-14T19:46:40+02:00",
        "rangeInput":"","hosts":[],"labels":{"x":"y"}})");
    ASSERT_TRUE(offset);
    EXPECT_EQ(offset->createdAt, kSaved);
}

struct BadDocument {
    const char* what;
    std::string bytes;
    Kind kind;
    std::string path;
};

TEST_F(SnapshotIOTest, BadDocumentsFailWithWhereAndWhy) {
    std::string good = SnapshotIO::encode(sampleSnapshot()).value();
    const std::vector<BadDocument> cases = {
        {"empty", "", Kind::dataCorrupted, ""},
        {"truncated", good.substr(0, good.size() / 2), Kind::dataCorrupted, ""},
        {"not JSON", "hello", Kind::dataCorrupted, ""},
        {"NaN literal", document(R"([{"ip":"10.0.0.1","rttMs":NaN}])"), Kind::dataCorrupted, ""},
        {"number too large", document(R"([{"ip":"10.0.0.1","rttMs":1e999}])"), Kind::dataCorrupted,
         ""},
        {"top level array", "[]", Kind::typeMismatch, ""},
        {"no version",
         R"({"createdAt":"2026-10-14T17:46:40Z","rangeInput":"","hosts":[],"labels":{}})",
         Kind::keyNotFound, "version"},
        {"no labels", R"({"version":1,"createdAt":"2026-10-14T17:46:40Z","rangeInput":"",
                          "hosts":[]})",
         Kind::keyNotFound, "labels"},
        {"hosts renamed by a future version",
         R"({"version":2,"createdAt":"2026-10-14T17:46:40Z","rangeInput":"","devices":[],
             "labels":{}})",
         Kind::keyNotFound, "hosts"},
        {"version as text", document("[]", R"("version":"1",)"), Kind::typeMismatch, "version"},
        {"version with a fraction", document("[]", R"("version":1.5,)"), Kind::dataCorrupted,
         "version"},
        // Rounds to 2^63 as a double, one past the largest Int.
        {"version at 2^63 as a float", document("[]", R"("version":9223372036854775807.0,)"),
         Kind::dataCorrupted, "version"},
        {"version below -2^63 as a float", document("[]", R"("version":-9223372036854777856.0,)"),
         Kind::dataCorrupted, "version"},
        {"date with a fraction",
         R"({"version":1,"createdAt":"2026-10-14T17:46:40.5Z","rangeInput":"","hosts":[],
             "labels":{}})",
         Kind::dataCorrupted, "createdAt"},
        {"date as a number",
         R"({"version":1,"createdAt":0,"rangeInput":"","hosts":[],"labels":{}})",
         Kind::typeMismatch, "createdAt"},
        {"range as null", document("[]", R"("rangeInput":null,)"), Kind::typeMismatch,
         "rangeInput"},
        {"hosts as object", document("{}"), Kind::typeMismatch, "hosts"},
        {"record as number", document("[1]"), Kind::typeMismatch, "hosts[0]"},
        {"label not text", document("[]", R"("labels":{"a":1},)"), Kind::typeMismatch, "labels.a"},
        {"record without ip", document(R"([{"ip":"10.0.0.1"},{"hostname":"x"}])"),
         Kind::keyNotFound, "hosts[1].ip"},
        {"ip as number", document(R"([{"ip":7}])"), Kind::typeMismatch, "hosts[0].ip"},
        {"hostname as number", document(R"([{"ip":"10.0.0.1","hostname":5}])"), Kind::typeMismatch,
         "hosts[0].hostname"},
        {"unknown vendor status", document(R"([{"ip":"10.0.0.1","vendorStatus":"other"}])"),
         Kind::dataCorrupted, "hosts[0].vendorStatus"},
        {"unknown role", document(R"([{"ip":"10.0.0.1","role":"router"}])"), Kind::dataCorrupted,
         "hosts[0].role"},
        {"empty status", document(R"([{"ip":"10.0.0.1","status":{}}])"), Kind::typeMismatch,
         "hosts[0].status"},
        {"two statuses", document(R"([{"ip":"10.0.0.1","status":{"alive":{},"dead":{}}}])"),
         Kind::typeMismatch, "hosts[0].status"},
        {"status value not an object", document(R"([{"ip":"10.0.0.1","status":{"alive":1}}])"),
         Kind::typeMismatch, "hosts[0].status.alive"},
        {"ttl as text", document(R"([{"ip":"10.0.0.1","ttl":"64"}])"), Kind::typeMismatch,
         "hosts[0].ttl"},
        {"ttl with a fraction", document(R"([{"ip":"10.0.0.1","ttl":64.5}])"), Kind::dataCorrupted,
         "hosts[0].ttl"},
        {"ttl past Int", document(R"([{"ip":"10.0.0.1","ttl":9223372036854775808}])"),
         Kind::dataCorrupted, "hosts[0].ttl"},
        {"rtt as text", document(R"([{"ip":"10.0.0.1","rttMs":"1.5"}])"), Kind::typeMismatch,
         "hosts[0].rttMs"},
        {"port as text", document(R"([{"ip":"10.0.0.1","openPorts":[22,"80"]}])"),
         Kind::typeMismatch, "hosts[0].openPorts[1]"},
        {"ports as object", document(R"([{"ip":"10.0.0.1","openPorts":{}}])"), Kind::typeMismatch,
         "hosts[0].openPorts"},
        {"service as number", document(R"([{"ip":"10.0.0.1","services":["SSH",1]}])"),
         Kind::typeMismatch, "hosts[0].services[1]"},
    };
    for (const BadDocument& c : cases) {
        auto result = SnapshotIO::decode(c.bytes);
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error().kind, c.kind) << c.what << ": " << result.error().description;
        EXPECT_EQ(result.error().codingPath, c.path) << c.what;
    }
}

TEST_F(SnapshotIOTest, AnInvalidAddressIsDescribedInTheCurrentLanguage) {
    std::string bytes = document(R"([{"ip":"10.0.0.999"}])");
    auto english = SnapshotIO::decode(bytes);
    ASSERT_FALSE(english);
    EXPECT_EQ(english.error().kind, Kind::dataCorrupted);
    EXPECT_EQ(english.error().codingPath, "hosts[0].ip");
    EXPECT_EQ(english.error().description, "\"10.0.0.999\" is not a valid IPv4 address");
    LanguageGuard french(AppLanguage::fr);
    EXPECT_EQ(SnapshotIO::decode(bytes).error().description,
              "\"10.0.0.999\" n'est pas une adresse IPv4 valide");
}

TEST_F(SnapshotIOTest, HugeOrDeeplyNestedDocumentsAreRefusedWithoutCrashing) {
    // Untouched anonymous pages: the size alone must refuse it, before any byte is read.
    const std::size_t hugeSize = JsonFields::kMaxBytes + 1;
    void* pages = ::mmap(nullptr, hugeSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    auto tooBig = SnapshotIO::decode(std::string_view(static_cast<const char*>(pages), hugeSize));
    ::munmap(pages, hugeSize);
    ASSERT_FALSE(tooBig);
    EXPECT_EQ(tooBig.error().kind, Kind::dataCorrupted);

    // Deep nesting under a key the format ignores.
    std::string deep = std::string(200000, '[') + std::string(200000, ']');
    auto nested = SnapshotIO::decode(document("[]", "\"extra\":" + deep + ","));
    ASSERT_FALSE(nested);
    EXPECT_EQ(nested.error().kind, Kind::dataCorrupted);

    // Within the limits, a deep but ignored value is fine.
    std::string shallow = std::string(20, '[') + std::string(20, ']');
    EXPECT_TRUE(SnapshotIO::decode(document("[]", "\"extra\":" + shallow + ",")));

    // Few values by count, but each costs its tree far more than its three bytes of text.
    std::string empties = "[{}";
    for (int i = 1; i < 1'000'000; ++i)
        empties += ",{}";
    auto costly = SnapshotIO::decode(document("[]", "\"extra\":" + empties + "],"));
    ASSERT_FALSE(costly);
    EXPECT_EQ(costly.error().kind, Kind::dataCorrupted);

    // The largest real document, 65,536 records of every field, still reads.
    ScanSnapshot full = sampleSnapshot();
    full.hosts.clear();
    for (std::uint32_t i = 0; i < 65'536; ++i) {
        Record r = fourteenRecords()[i % 14];
        r.ip = IPv4::string(0x0A000000u + i);
        full.hosts.push_back(std::move(r));
    }
    EXPECT_TRUE(SnapshotIO::decode(SnapshotIO::encode(full).value()));
}

// Under a memory limit, as a user may run it: "[1,1,1,...]" once asked for room for every
// entry as a record before checking the first, and died on the failed allocation.
TEST_F(SnapshotIOTest, AnArrayOfJunkNeverReservesRecordsAheadOfChecking) {
    std::string junk = "[1";
    for (int i = 1; i < 1'500'000; ++i)
        junk += ",1";
    junk += "]";
    const std::string bytes = document(junk);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // What the process maps now, plus room for the tree of the document but not for a
        // record per entry.
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        std::ifstream status("/proc/self/statm");
        std::size_t pages = 0;
        status >> pages;
        limit.rlim_cur = pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)) + (256u << 20);
        ::setrlimit(RLIMIT_AS, &limit);
        try {
            auto result = SnapshotIO::decode(bytes);
            ::_exit(!result && result.error().codingPath == "hosts[0]" ? 0 : 1);
        } catch (...) {
            ::_exit(2); // never back into the test runner's copy
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A read nobody waits for any more stops at the next value rather than decoding to the end.
TEST_F(SnapshotIOTest, AStoppedDecodingEndsWithoutADocument) {
    ScanSnapshot snapshot;
    snapshot.createdAt = kSaved;
    for (int i = 0; i < 1'000; ++i)
        snapshot.hosts.push_back(record(IPv4::string(0x0A000000u + static_cast<std::uint32_t>(i))));
    const std::string bytes = *SnapshotIO::encode(snapshot);
    std::stop_source stop;
    ASSERT_TRUE(SnapshotIO::decode(bytes, stop.get_token()));
    stop.request_stop();
    EXPECT_FALSE(SnapshotIO::decode(bytes, stop.get_token()));
}

// The format's integers are 64-bit; a host holds no TTL or port beyond int, so those are read
// and left out, as a reopened scan always showed them.
TEST_F(SnapshotIOTest, ATtlOrPortBeyondIntIsReadAndLeftOut) {
    const auto read = SnapshotIO::decode(
        document(R"([{"ip":"10.0.0.1","ttl":1099511627776,"openPorts":[22,1099511627776,-1]}])"));
    ASSERT_TRUE(read) << JsonFields::describe(read.error());
    ASSERT_EQ(read->hosts.size(), 1u);
    EXPECT_EQ(read->hosts[0].ttl, std::nullopt);
    EXPECT_EQ(read->hosts[0].openPorts, (std::vector<int>{22, -1}));
}

TEST(DateText, ReadsOnlyTheInternetDateTimeForm) {
    using DateText::parseIso8601;
    EXPECT_EQ(parseIso8601("2026-10-14T17:46:40Z"), kSaved);
    EXPECT_EQ(parseIso8601("2026-10-14T12:16:40-05:30"), kSaved);
    EXPECT_EQ(parseIso8601("2024-02-29T00:00:00Z"), sys_days{2024y / 2 / 29});
    EXPECT_EQ(parseIso8601("1970-01-01T00:00:00Z"), sys_seconds{});
    EXPECT_EQ(parseIso8601("1600-01-01T00:00:00Z"), sys_days{1600y / 1 / 1});
    EXPECT_EQ(parseIso8601("9999-12-31T23:59:59+00:01"),
              sys_days{9999y / 12 / 31} + 23h + 58min + 59s);
    for (const char* bad :
         {"", "2026-10-14", "2026-10-14T17:46:40", "2026-10-14t17:46:40Z", "2026-10-14T17:46:40z",
          "2026-10-14T17:46:40.5Z", "2026-10-14 17:46:40Z", "2026-13-14T17:46:40Z",
          "2026-02-29T00:00:00Z", "1900-02-29T00:00:00Z", "2026-10-14T24:00:00Z",
          "2026-10-14T17:60:40Z", "2026-10-14T17:46:60Z", "2026-10-14T17:46:40+2:00",
          "+2026-10-14T17:46:4Z", "12026-10-14T17:46:40Z"})
        EXPECT_EQ(parseIso8601(bad), std::nullopt) << bad;
}

TEST(DateText, DefaultFileNameIsLocalToTheMinute) {
    TimeZoneGuard paris("Europe/Paris");
    EXPECT_EQ(SnapshotIO::defaultFileName(kSaved), "Quarrymap-2026-10-14-1946.quarrydoc");
}

} // namespace
} // namespace quarry
