#include "core/model/host.h"

#include "support/language_guard.h"

#include <gtest/gtest.h>

#include "core/model/localization.h"
#include "core/model/memory_preferences_store.h"
#include "core/model/model_coding.h"

namespace quarry {
namespace {

Host aliveHost() {
    Host h;
    h.ip = "10.0.0.2";
    h.hostname = "printer.lan";
    h.mac = "aa:bb:cc:dd:ee:ff";
    h.vendor = "Acme";
    h.vendorStatus = VendorStatus::matched;
    h.rttMs = 1.5;
    h.ttl = 64;
    h.openPorts = {22, 80};
    h.services = {"SSH"};
    h.discoveredBy = Host::Discovery::icmp;
    h.status = Host::Status::alive;
    return h;
}

TEST(HostMerge, NewerVendorStatusReplacesTheWholeTriple) {
    Host newer;
    newer.ip = "10.0.0.2";
    newer.vendorStatus = VendorStatus::macUnavailable;
    const Host merged = aliveHost().merged(newer);
    EXPECT_EQ(merged.mac, std::nullopt);
    EXPECT_EQ(merged.vendor, std::nullopt);
    EXPECT_EQ(merged.vendorStatus, VendorStatus::macUnavailable);
}

TEST(HostMerge, VendorWithoutStatusChangesOnlyTheVendor) {
    Host newer;
    newer.vendor = "Other";
    const Host merged = aliveHost().merged(newer);
    EXPECT_EQ(merged.vendor, "Other");
    EXPECT_EQ(merged.vendorStatus, VendorStatus::matched);
    EXPECT_EQ(merged.mac, "aa:bb:cc:dd:ee:ff");
}

TEST(HostMerge, MacWithoutStatusChangesOnlyTheMac) {
    Host newer;
    newer.mac = "11:22:33:44:55:66";
    const Host merged = aliveHost().merged(newer);
    EXPECT_EQ(merged.mac, "11:22:33:44:55:66");
    EXPECT_EQ(merged.vendor, "Acme");
    EXPECT_EQ(merged.vendorStatus, VendorStatus::matched);
}

TEST(HostMerge, PresentValuesWinEmptyListsNeverClear) {
    const Host receiver = aliveHost();
    Host newer;
    newer.id = Uuid::random();
    newer.ip = "10.9.9.9";
    newer.hostname = "";
    newer.ttl = 128;
    newer.status = Host::Status::dead;
    const Host merged = receiver.merged(newer);
    EXPECT_EQ(merged.hostname, "");
    EXPECT_EQ(merged.ttl, 128);
    EXPECT_EQ(merged.rttMs, 1.5);
    EXPECT_EQ(merged.openPorts, (std::vector<int>{22, 80}));
    EXPECT_EQ(merged.services, std::vector<std::string>{"SSH"});
    EXPECT_EQ(merged.status, Host::Status::dead);
    EXPECT_EQ(merged.id, receiver.id);
    EXPECT_EQ(merged.ip, "10.0.0.2");

    newer.openPorts = {443};
    newer.services = {"HTTP"};
    newer.role = Host::Role::gateway;
    const Host second = receiver.merged(newer);
    EXPECT_EQ(second.openPorts, std::vector<int>{443});
    EXPECT_EQ(second.services, std::vector<std::string>{"HTTP"});
    EXPECT_EQ(second.role, Host::Role::gateway);
    EXPECT_EQ(second.discoveredBy, Host::Discovery::icmp);
}

TEST(HostDisplayName, FollowsTheNameFieldsInOrder) {
    struct Case {
        std::optional<std::string> hostname, netbios, bonjour, expected;
    };
    const Case cases[] = {
        {"nas.home.arpa.", std::nullopt, std::nullopt, "nas"},
        {".nas..home", std::nullopt, std::nullopt, "nas"},
        {"...", "NETBIOS", std::nullopt, "..."},
        {"", "NETBIOS", "Bonjour", "NETBIOS"},
        {std::nullopt, "", "Bonjour", "Bonjour"},
        {"", "", "", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        Host h;
        h.hostname = c.hostname;
        h.netbiosName = c.netbios;
        h.bonjourName = c.bonjour;
        EXPECT_EQ(h.displayName(), c.expected) << c.hostname.value_or("<nil>");
    }
}

TEST(HostIdentity, IpNumericAndEquality) {
    Host h = aliveHost();
    h.ip = "10.0.0.1";
    EXPECT_EQ(h.ipNumeric(), 10u * (1u << 24) + 1u);
    h.ip = "::1";
    EXPECT_EQ(h.ipNumeric(), 0u);
    h.ip = "";
    EXPECT_EQ(h.ipNumeric(), 0u);

    const Host a = aliveHost();
    Host b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<Host>{}(a), std::hash<Host>{}(b));
    b.id = Uuid::random();
    EXPECT_NE(a, b);
}

TEST(HostRole, LabelFollowsTheLanguageAtEachRead) {
    MemoryPreferencesStore store;
    Localization::set(AppLanguage::en, store, false);
    EXPECT_EQ(label(Host::Role::thisMac), "This computer");
    Localization::set(AppLanguage::fr, store, false);
    EXPECT_EQ(label(Host::Role::gateway), "Passerelle");
    EXPECT_FALSE(store.contains(Localization::defaultsKey));
}

TEST(HostStatusCoding, ReadsExactlyOneRecognisedKey) {
    using nlohmann::json;
    LanguageGuard english(AppLanguage::en);
    struct Case {
        const char* text;
        std::optional<Host::Status> expected;
        const char* error;
    };
    const Case cases[] = {
        {R"({"alive":{}})", Host::Status::alive, ""},
        {R"({"dead":{"ignored":1}})", Host::Status::dead, ""},
        {R"({"alive":{},"unknown":3})", Host::Status::alive, ""},
        {R"({"alive":{},"dead":{}})", std::nullopt, "Invalid number of keys found, expected one."},
        {R"({})", std::nullopt, "Invalid number of keys found, expected one."},
        {R"({"alive":true})", std::nullopt,
         "Expected to decode an object but found a boolean instead."},
        {R"("alive")", std::nullopt, "Expected to decode an object but found a string instead."},
    };
    for (const auto& c : cases) {
        const auto result = decode<Host::Status>(json::parse(c.text), "hosts[0].status");
        if (c.expected) {
            ASSERT_TRUE(result.hasValue()) << c.text;
            EXPECT_EQ(*result, *c.expected);
        } else {
            ASSERT_FALSE(result.hasValue()) << c.text;
            EXPECT_EQ(result.error().kind, DecodingError::Kind::typeMismatch);
            EXPECT_EQ(result.error().description, c.error);
        }
    }
    EXPECT_EQ(encode(Host::Status::scanning).dump(), R"({"scanning":{}})");
}

TEST(HostStatusCoding, RawStringCodingsRefuseUnknownNames) {
    using nlohmann::json;
    EXPECT_EQ(*decode<Host::Discovery>(json("tcp")), Host::Discovery::tcp);
    EXPECT_EQ(*decode<Host::Role>(json("thisMac")), Host::Role::thisMac);
    EXPECT_EQ(encode(Host::Role::gateway), json("gateway"));
    EXPECT_EQ(*decode<VendorStatus>(json("notFound")), VendorStatus::notFound);

    const auto wrongName = decode<Host::Discovery>(json("TCP"), "discoveredBy");
    ASSERT_FALSE(wrongName.hasValue());
    EXPECT_EQ(wrongName.error().kind, DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(wrongName.error().codingPath, "discoveredBy");
    EXPECT_FALSE(decode<Host::Role>(json(3)).hasValue());
    EXPECT_FALSE(fromRawValue<VendorStatus>("Matched"));
}

} // namespace
} // namespace quarry
