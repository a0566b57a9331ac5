#include "core/probes/oui_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using quarry::OUILookup;
using quarry::VendorStatus;

OUILookup sample() {
    return OUILookup({{"F01898000", "Small Block Ltd"}}, {{"B827EB1", "Middle Block"}},
                     {{"F01898", "Apple, Inc."}, {"B827EB", "Raspberry Pi Foundation"}});
}

TEST(OUILookup, ResolvesTheMostSpecificBlock) {
    const auto registry = sample();
    struct Case {
        std::optional<std::string_view> mac;
        std::optional<std::string> vendor;
        VendorStatus status;
    };
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, VendorStatus::macUnavailable},
        {"not a mac", std::nullopt, VendorStatus::invalidAddress},
        {"01:00:5e:00:00:fb", std::nullopt, VendorStatus::nonUnicast},
        {"ff:ff:ff:ff:ff:ff", std::nullopt, VendorStatus::nonUnicast},
        {"2a:91:f0:5e:66:c3", std::nullopt, VendorStatus::localAddress},
        {"f0:18:98:00:0a:bc", "Small Block Ltd", VendorStatus::matched},
        {"f0-18-98-10-00-01", "Apple, Inc.", VendorStatus::matched},
        {"F01898100001", "Apple, Inc.", VendorStatus::matched},
        {"b8:27:eb:1f:00:01", "Middle Block", VendorStatus::matched},
        {"b8:27:eb:2f:00:01", "Raspberry Pi Foundation", VendorStatus::matched},
        {"00:11:22:33:44:55", std::nullopt, VendorStatus::notFound},
    };
    for (const auto& c : cases) {
        const auto resolution = registry.resolve(c.mac);
        EXPECT_EQ(resolution.vendor, c.vendor) << c.mac.value_or("(none)");
        EXPECT_EQ(resolution.status, c.status) << c.mac.value_or("(none)");
    }
    EXPECT_EQ(registry.entryCount(), 4u);
    EXPECT_EQ(OUILookup::normalizedHex("f0:18:98:0:a:bc"), "F01898000ABC");
    EXPECT_EQ(OUILookup::normalizedHex("zz"), "");
}

TEST(OUILookup, EmptyMapsFromTheConstructorAreAvailable) {
    const OUILookup registry({}, {}, {});
    EXPECT_TRUE(registry.isAvailable());
    EXPECT_EQ(registry.resolve("00:11:22:33:44:55").status, VendorStatus::notFound);
}

class OUILookupFiles : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = std::filesystem::temp_directory_path() /
                ("oui_lookup_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path write(const std::string& name, const std::string& content) {
        const auto path = m_dir / name;
        std::ofstream(path) << content;
        return path;
    }

    std::filesystem::path m_dir;
};

TEST_F(OUILookupFiles, FirstReadableFileDecides) {
    const std::string valid =
        R"({"version":1,"mal":{"F01898":"Apple, Inc."},"mam":{"B827EB1":"M"},)"
        R"("mas":{"F01898000":"S"},"comment":{"nested":[1,2,{"x":null}]}})";
    const auto good = write("good.json", valid);
    const std::vector<std::pair<std::string, std::string>> unusable{
        {"version 2", R"({"version":2,"mal":{"A":"a"},"mam":{"B":"b"},"mas":{"C":"c"}})"},
        {"empty map", R"({"version":1,"mal":{},"mam":{"B":"b"},"mas":{"C":"c"}})"},
        {"missing map", R"({"version":1,"mal":{"A":"a"},"mam":{"B":"b"}})"},
        {"name not text", R"({"version":1,"mal":{"A":1},"mam":{"B":"b"},"mas":{"C":"c"}})"},
        {"version as text", R"({"version":"1","mal":{"A":"a"},"mam":{"B":"b"},"mas":{"C":"c"}})"},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"not json", "vendors"},
        {"array", "[]"},
    };
    for (const auto& [what, content] : unusable) {
        const std::vector<std::filesystem::path> candidates{m_dir / "missing.json",
                                                            write("bad.json", content), good};
        const auto registry = OUILookup::load(candidates);
        EXPECT_FALSE(registry.isAvailable()) << what;
        EXPECT_EQ(registry.entryCount(), 0u) << what;
        EXPECT_EQ(registry.resolve("f0:18:98:00:00:01").status, VendorStatus::databaseUnavailable)
            << what;
        // The address kind is judged before availability.
        EXPECT_EQ(registry.resolve("2a:91:f0:5e:66:c3").status, VendorStatus::localAddress) << what;
    }
    const std::vector<std::filesystem::path> candidates{m_dir / "missing.json", good};
    const auto registry = OUILookup::load(candidates);
    ASSERT_TRUE(registry.isAvailable());
    EXPECT_EQ(registry.entryCount(), 3u);
    EXPECT_EQ(registry.vendor("f0:18:98:00:00:01"), "S");
    EXPECT_FALSE(OUILookup::load({}).isAvailable());
}

TEST(OUILookupShared, LoadsTheGeneratedRegistry) {
    // Found from the executable's place first: build/tests/unit_tests reads
    // build/share/quarrymap/, as an installed bin/quarrymap reads share/quarrymap/.
    const auto candidates = OUILookup::candidatePaths();
    ASSERT_FALSE(candidates.empty());
    EXPECT_TRUE(std::filesystem::exists(candidates.front())) << candidates.front();
    const auto& registry = OUILookup::shared();
    ASSERT_TRUE(registry.isAvailable()) << "vendors.json not found from the test's location";
    EXPECT_GT(registry.entryCount(), 40000u);
    EXPECT_EQ(registry.vendor("b8:27:eb:12:34:56"), "Raspberry Pi Foundation");
    EXPECT_EQ(registry.vendor("F0:18:98:12:34:56"), "Apple, Inc.");
}

} // namespace
