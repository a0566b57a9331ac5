#include "core/report/snapshot_decoder.h"

#include "core/report/json_fields.h"
#include "core/report/snapshot_io.h"
#include "core/text/bounded_json.h"

#include "support/language_guard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quarry {
namespace {

using namespace std::chrono;
using Kind = DecodingError::Kind;

// The read happens as the text goes by, so what a reading of the whole tree would conclude
// (the last of duplicate keys, the first fault in field order, a syntax error anywhere) must
// come out the same whatever the order of the text.

std::string document(const std::string& hosts, const std::string& rest = "") {
    return R"({"version":1,"createdAt":"2026-10-14T17:46:40Z","rangeInput":"","labels":{},)" +
           rest + R"("hosts":)" + hosts + "}";
}

void expectSameReading(const std::string& what, const std::string& a, const std::string& b) {
    const auto first = SnapshotIO::decode(a);
    const auto second = SnapshotIO::decode(b);
    ASSERT_EQ(first.hasValue(), second.hasValue())
        << what << ": " << JsonFields::describe(first ? second.error() : first.error());
    if (!first) {
        EXPECT_EQ(first.error().kind, second.error().kind) << what;
        EXPECT_EQ(first.error().codingPath, second.error().codingPath) << what;
        EXPECT_EQ(first.error().description, second.error().description) << what;
        return;
    }
    EXPECT_EQ(first->version, second->version) << what;
    EXPECT_EQ(first->createdAt, second->createdAt) << what;
    EXPECT_EQ(first->hosts, second->hosts) << what;
    EXPECT_EQ(first->labels, second->labels) << what;
}

TEST(SnapshotDecoder, TheLastOfDuplicateKeysCountsFaultsIncluded) {
    struct Case {
        const char* what;
        std::string duplicated;
        std::string lastOnly;
    };
    const std::vector<Case> cases = {
        {"hosts twice", document(R"([{"ip":"10.0.0.1"}],"hosts":[{"ip":"10.0.0.2"}])"),
         document(R"([{"ip":"10.0.0.2"}])")},
        {"bad hosts, then good", document(R"([1],"hosts":[{"ip":"10.0.0.2"}])"),
         document(R"([{"ip":"10.0.0.2"}])")},
        {"good hosts, then null", document(R"([{"ip":"10.0.0.2"}],"hosts":null)"),
         document("null")},
        {"an address of the wrong type, then a good one", document(R"([{"ip":7,"ip":"10.0.0.1"}])"),
         document(R"([{"ip":"10.0.0.1"}])")},
        {"a good address, then a bad one", document(R"([{"ip":"10.0.0.1","ip":"10.0.0.999"}])"),
         document(R"([{"ip":"10.0.0.999"}])")},
        {"a name, then null", document(R"([{"ip":"10.0.0.1","hostname":"a","hostname":null}])"),
         document(R"([{"ip":"10.0.0.1"}])")},
        {"two port lists", document(R"([{"ip":"10.0.0.1","openPorts":[1,"x"],"openPorts":[4]}])"),
         document(R"([{"ip":"10.0.0.1","openPorts":[4]}])")},
        {"a status case twice", document(R"([{"ip":"10.0.0.1","status":{"dead":1,"dead":{}}}])"),
         document(R"([{"ip":"10.0.0.1","status":{"dead":{}}}])")},
        {"two statuses", document(R"([{"ip":"10.0.0.1","status":{"dead":{}},"status":{}}])"),
         document(R"([{"ip":"10.0.0.1","status":{}}])")},
        {"a label twice", document("[]", R"("labels":{"a":1,"a":"x","b":"y"},)"),
         document("[]", R"("labels":{"a":"x","b":"y"},)")},
        {"a label, then not a text", document("[]", R"("labels":{"a":"x","a":[]},)"),
         document("[]", R"("labels":{"a":[]},)")},
        {"labels twice", document("[]", R"("labels":{"a":1},"labels":{"b":"y"},)"),
         document("[]", R"("labels":{"b":"y"},)")},
        {"version twice", document("[]", R"("version":"x","version":3,)"),
         document("[]", R"("version":3,)")},
    };
    for (const Case& c : cases)
        expectSameReading(c.what, c.duplicated, c.lastOnly);
}

TEST(SnapshotDecoder, TheFaultReportedIsTheFirstInFieldOrderWhereverItLies) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"status before the address", document(R"([{"status":{},"ip":5}])"), "hosts[0].ip"},
        {"services before ports",
         document(R"([{"ip":"10.0.0.1","services":[1],"openPorts":["x"]}])"),
         "hosts[0].openPorts[0]"},
        {"the first bad record, not the worse one after it",
         document(R"([{"ip":"10.0.0.1","ttl":"x"},{"hostname":1}])"), "hosts[0].ttl"},
        {"labels and a bad version after the hosts",
         R"({"hosts":[1],"labels":{"a":1},"createdAt":5,"rangeInput":"","version":null})",
         "version"},
        {"labels before the hosts",
         R"({"labels":{"a":1},"hosts":[1],"version":1,"createdAt":"2026-10-14T17:46:40Z",
             "rangeInput":""})",
         "hosts[0]"},
        {"a missing key before a bad one", R"({"hosts":[1],"version":1,"rangeInput":""})",
         "createdAt"},
        {"labels in key order", document("[]", R"("labels":{"z":1,"b":null,"c":"ok"},)"),
         "labels.b"},
    };
    for (const Case& c : cases) {
        const auto result = SnapshotIO::decode(c.bytes);
        ASSERT_FALSE(result) << c.what;
        EXPECT_EQ(result.error().codingPath, c.path)
            << c.what << ": " << result.error().description;
    }
}

TEST(SnapshotDecoder, AValueOfTheWrongKindNamesWhatWasFound) {
    LanguageGuard english(AppLanguage::en);
    struct Case {
        std::string bytes;
        std::string path;
        std::string found;
    };
    const std::vector<Case> cases = {
        {"\"x\"", "", "an object but found a string"},
        {"null", "", "an object but found a null"},
        {document("[]", R"("version":[],)"), "version", "a number but found an array"},
        {document("[]", R"("version":false,)"), "version", "a number but found a boolean"},
        {document("[]", R"("createdAt":{},)"), "createdAt", "a string but found an object"},
        {document("[]", R"("labels":{"a":{}},)"), "labels.a", "a string but found an object"},
        {document("[null]"), "hosts[0]", "an object but found a null"},
        {document(R"([{"ip":{}}])"), "hosts[0].ip", "a string but found an object"},
        {document(R"([{"ip":"10.0.0.1","rttMs":true}])"), "hosts[0].rttMs",
         "a number but found a boolean"},
        {document(R"([{"ip":"10.0.0.1","openPorts":[[22]]}])"), "hosts[0].openPorts[0]",
         "a number but found an array"},
        {document(R"([{"ip":"10.0.0.1","services":["a",{}]}])"), "hosts[0].services[1]",
         "a string but found an object"},
        {document(R"([{"ip":"10.0.0.1","role":1}])"), "hosts[0].role",
         "a string but found a number"},
        {document(R"([{"ip":"10.0.0.1","status":[]}])"), "hosts[0].status",
         "an object but found an array"},
        {document(R"([{"ip":"10.0.0.1","status":{"dead":"x"}}])"), "hosts[0].status.dead",
         "an object but found a string"},
    };
    for (const Case& c : cases) {
        const auto result = SnapshotIO::decode(c.bytes);
        ASSERT_FALSE(result) << c.bytes;
        EXPECT_EQ(result.error().kind, Kind::typeMismatch) << c.bytes;
        EXPECT_EQ(result.error().codingPath, c.path) << c.bytes;
        EXPECT_EQ(result.error().description, "Expected to decode " + c.found + " instead.")
            << c.bytes;
    }
}

// `depth` containers, innermost empty, the outermost opened by `open`.
std::string nested(int depth, const std::string& open = "[", const std::string& close = "]") {
    std::string text = open;
    for (int i = 1; i < depth; ++i)
        text += "[";
    text += std::string(static_cast<std::size_t>(depth - 1), ']');
    return text + close;
}

TEST(SnapshotDecoder, UnnamedKeysArePassedOverToTheNestingLimit) {
    LanguageGuard english(AppLanguage::en);
    const std::string plain = document(R"([{"ip":"10.0.0.1","status":{"dead":{}}}])");
    // Keys of the format inside values it passes over are not read.
    expectSameReading("unnamed keys",
                      document(R"([{"ip":"10.0.0.1","x":{"ip":5,"status":[]},
                                    "status":{"dead":{"ip":[{"hosts":1}]},"note":[1]}}])",
                               R"("extra":{"hosts":1,"version":"x"},)"),
                      plain);

    // The document is one level, the hosts two, a record three, its status four and the case
    // five: what lies in them may go to the limit and no further.
    const int room = bounded_json::kMaxDepth;
    const auto underStatus = [](int depth) {
        return document(R"([{"ip":"10.0.0.1","status":{"dead":)" +
                        nested(depth - 4, "{\"x\":", "}") + "}}]");
    };
    const auto underRecord = [](int depth) {
        return document(R"([{"ip":"10.0.0.1","status":{"dead":{}},"x":)" + nested(depth - 3) +
                        "}]");
    };
    const auto atTop = [](int depth) {
        return document(R"([{"ip":"10.0.0.1","status":{"dead":{}}}])",
                        "\"x\":" + nested(depth - 1) + ",");
    };
    const std::vector<std::function<std::string(int)>> places{underStatus, underRecord, atTop};
    for (const auto& within : places) {
        expectSameReading("at the limit", within(room), plain);
        const auto deeper = SnapshotIO::decode(within(room + 1));
        ASSERT_FALSE(deeper);
        EXPECT_EQ(deeper.error().description, "The document is nested too deeply.");
    }
}

TEST(SnapshotDecoder, ACutOrSpoiltTextIsRefusedWhateverWasReadBeforeIt) {
    LanguageGuard english(AppLanguage::en);
    const std::string whole =
        document(R"([{"ip":"10.0.0.1","openPorts":[22],"services":["s"],"status":{"alive":{}}}])",
                 R"("labels":{"a":"b"},)");
    ASSERT_TRUE(SnapshotIO::decode(whole));
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const auto cut = SnapshotIO::decode(whole.substr(0, length));
        ASSERT_FALSE(cut) << length;
        EXPECT_EQ(cut.error().codingPath, "") << length;
        const std::string expected = length == 0 ? "The document is empty."
                                                 : "The text is not valid JSON at line 1, column ";
        EXPECT_EQ(cut.error().description.rfind(expected, 0), 0u)
            << length << ": " << cut.error().description;
    }

    // A fault read early does not hide a refusal of the text that comes later.
    const std::string faulty = document("[1]", R"("version":"x",)");
    for (const std::string& spoilt :
         {faulty + "x", faulty.substr(0, faulty.size() - 1),
          document("[1]", "\"x\":" + nested(bounded_json::kMaxDepth) + ",")}) {
        const auto result = SnapshotIO::decode(spoilt);
        ASSERT_FALSE(result) << spoilt;
        EXPECT_EQ(result.error().codingPath, "") << spoilt;
    }
}

TEST(SnapshotDecoder, NumbersAreReadAsTheFormatsIntegersOrRefusedWithTheirText) {
    LanguageGuard english(AppLanguage::en);
    struct Case {
        std::string field; // a record's member
        std::string refusal;
    };
    const std::vector<Case> refused = {
        {R"("ttl":9223372036854775808)",
         "<9223372036854775808> is not a whole number within range."},
        {R"("ttl":64.5)", "<64.5> is not a whole number within range."},
        {R"("openPorts":[1e19])", "<1e+19> is not a whole number within range."},
        {R"("openPorts":[18446744073709551616])",
         "<1.8446744073709552e+19> is not a whole number within range."},
        {R"("rttMs":1e400)", " is too large."},
    };
    for (const Case& c : refused) {
        const auto result = SnapshotIO::decode(document(R"([{"ip":"10.0.0.1",)" + c.field + "}]"));
        ASSERT_FALSE(result) << c.field;
        const std::string& description = result.error().description;
        EXPECT_EQ(
            description.substr(description.size() - std::min(description.size(), c.refusal.size())),
            c.refusal)
            << c.field;
    }

    const auto read = SnapshotIO::decode(document(
        R"([{"ip":"10.0.0.1","ttl":-9223372036854775808,"openPorts":[22.0,-1],
             "rttMs":18446744073709551615}])",
        R"("version":-0.0,)"));
    ASSERT_TRUE(read) << JsonFields::describe(read.error());
    EXPECT_EQ(read->version, 0);
    EXPECT_EQ(read->hosts[0].ttl, std::nullopt) << "read, and left out beyond int";
    EXPECT_EQ(read->hosts[0].openPorts, (std::vector<int>{22, -1}));
    EXPECT_EQ(read->hosts[0].rttMs, 18446744073709551615.0);
}

TEST(SnapshotDecoder, DatesReadToTheEdgesOfFourDigitYears) {
    const auto dated = [](const std::string& date) {
        return SnapshotIO::decode(R"({"version":1,"createdAt":")" + date +
                                  R"(","rangeInput":"","hosts":[],"labels":{}})");
    };
    EXPECT_EQ(dated("0000-01-01T00:00:00Z")->createdAt, sys_days{0y / 1 / 1});
    EXPECT_EQ(dated("0000-02-29T00:00:00Z")->createdAt, sys_days{0y / 2 / 29});
    EXPECT_EQ(dated("0000-01-01T00:00:00+00:01")->createdAt, sys_days{0y / 1 / 1} - 1min);
    EXPECT_EQ(dated("9999-12-31T23:59:59Z")->createdAt,
              sys_days{9999y / 12 / 31} + 23h + 59min + 59s);
    EXPECT_EQ(dated("9999-12-31T23:59:59-00:01")->createdAt, sys_days{10000y / 1 / 1} + 59s);
    for (const char* beyond : {"10000-01-01T00:00:00Z", "-001-01-01T00:00:00Z"}) {
        const auto result = dated(beyond);
        ASSERT_FALSE(result) << beyond;
        EXPECT_EQ(result.error().codingPath, "createdAt") << beyond;
    }
}

} // namespace
} // namespace quarry
