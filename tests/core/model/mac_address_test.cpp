#include "core/model/mac_address.h"

#include <gtest/gtest.h>

#include "core/model/localization.h"
#include "core/model/memory_preferences_store.h"
#include "core/model/vendor_status.h"

namespace quarry {
namespace {

TEST(MACAddressParse, AcceptsTheWrittenFormsOfOneAddress) {
    for (const char* text :
         {"AA-BB-CC-DD-EE-FF", " \taa:bb:cc:dd:ee:ff\n", "aabb.ccdd.eeff", "AABBCCDDEEFF",
          "\xC2\xA0"
          "aa:bb:cc:dd:ee:ff\xE2\x80\xA8"}) {
        const auto mac = MACAddress::parse(text);
        ASSERT_TRUE(mac) << text;
        EXPECT_EQ(mac->canonical(), "aa:bb:cc:dd:ee:ff");
        EXPECT_EQ(mac->hex(), "AABBCCDDEEFF");
    }
    EXPECT_EQ(MACAddress::parse("a:b:c:d:e:f")->canonical(), "0a:0b:0c:0d:0e:0f");
}

TEST(MACAddressParse, RefusesMalformedText) {
    for (const char* text : {
             "aa:bb:cc:dd:ee",      // five groups
             "aa:bb::dd:ee:ff",     // empty group
             "aa:bb:cc:dd:ee:ff:",  // trailing separator makes a seventh group
             "aaa:bb:cc:dd:ee:ff",  // three digits
             "ag:bb:cc:dd:ee:ff",   // not hex
             "aa:bb:cc-dd:ee:ff",   // mixed separators
             "AABBCCDDEEF",         // eleven digits
             "aabb.ccdd.eeff0",     // last dotted group of five
             "aabb.ccdd.eef",       // last dotted group of three
             "aabb.ccdd.eeff.0011", // four dotted groups
             "AABBCCDDE\xC3\xA9",   // twelve bytes holding an accented letter
             "00:00:00:00:00:00",   // the zero address
             "",                    //
             "\xff\xfe\xfd\xfc\xfb\xfa\xf9\xf8\xf7\xf6\xf5\xf4",
         }) {
        EXPECT_FALSE(MACAddress::parse(text)) << text;
    }
    EXPECT_FALSE(MACAddress::parse(std::string(1 << 20, ':')));
}

TEST(MACAddressKind, OrderOfTheBitTests) {
    struct Case {
        const char* text;
        MACAddress::Kind kind;
    };
    const Case cases[] = {
        {"ff:ff:ff:ff:ff:ff", MACAddress::Kind::broadcast},
        {"01:00:5e:00:00:01", MACAddress::Kind::multicast},
        {"2a:91:f0:5e:66:c3", MACAddress::Kind::local},
        {"f0:18:98:00:00:01", MACAddress::Kind::universal},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MACAddress::parse(c.text)->kind(), c.kind) << c.text;
    }
}

TEST(MACAddressLabels, AnchorAndLookupOrder) {
    EXPECT_EQ(MACAddress::anchor("AA-BB-CC-DD-EE-FF", "10.0.0.2"), "aa:bb:cc:dd:ee:ff");
    EXPECT_EQ(MACAddress::anchor(std::nullopt, "10.0.0.2"), "10.0.0.2");
    EXPECT_EQ(MACAddress::anchor("junk", "10.0.0.2"), "10.0.0.2");

    const LabelTable table{
        {"AA:BB:CC:DD:EE:FF", "upper"}, {"aa-bb-cc-dd-ee-ff", "dashed"}, {"10.0.0.2", "by ip"}};
    EXPECT_EQ(MACAddress::label(table, "aa:bb:cc:dd:ee:ff", "10.0.0.9"), "upper");
    EXPECT_EQ(MACAddress::label(table, "11:22:33:44:55:66", "10.0.0.2"), "by ip");
    EXPECT_EQ(MACAddress::label(table, std::nullopt, "10.0.0.2"), "by ip");
    EXPECT_EQ(MACAddress::label(table, "junk", "10.0.0.2"), "by ip");
    EXPECT_EQ(MACAddress::label(table, "11:22:33:44:55:66", "10.0.0.3"), std::nullopt);

    const LabelTable canonical{{"AA:BB:CC:DD:EE:FF", "upper"}, {"aa:bb:cc:dd:ee:ff", "own"}};
    EXPECT_EQ(MACAddress::label(canonical, "AABBCCDDEEFF", "10.0.0.2"), "own");
    EXPECT_EQ(MACAddress::label({}, "aa:bb:cc:dd:ee:ff", "10.0.0.2"), std::nullopt);
}

TEST(VendorStatusLabel, FollowsTheLanguage) {
    MemoryPreferencesStore store;
    Localization::set(AppLanguage::en, store, false);
    EXPECT_EQ(label(VendorStatus::historical), "Saved information, not refreshed");
    Localization::set(AppLanguage::fr, store, false);
    EXPECT_EQ(label(VendorStatus::historical), "Information enregistrée, non actualisée");
    EXPECT_EQ(fromRawValue<VendorStatus>("databaseUnavailable"), VendorStatus::databaseUnavailable);
    EXPECT_EQ(fromRawValue<VendorStatus>("notfound"), std::nullopt);
}

} // namespace
} // namespace quarry
