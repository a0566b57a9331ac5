#include "core/probes/arp_lookup.h"

#include "core/model/localization.h"
#include "core/model/memory_preferences_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace quarry {
namespace {

using namespace std::chrono_literals;
using Entries = std::map<std::string, std::string>;

const std::string kFake = QUARRYMAP_TEST_DATA_DIR "/probes/fake_neigh.sh";

class ARPLookupTest : public ::testing::Test {
protected:
    void SetUp() override { use(AppLanguage::en); }
    void use(AppLanguage language) { Localization::set(language, m_store, false); }

private:
    MemoryPreferencesStore m_store;
};

TEST_F(ARPLookupTest, ParsesIproute2Lines) {
    const auto result = ARPLookup::parse("10.77.1.1 dev eth0 lladdr 0a:1b:2c:3d:4e:5f router "
                                         "REACHABLE\n"
                                         "10.77.1.11 dev eth0 lladdr 0:1:2:3:4:5 STALE\n"
                                         "\n"
                                         "10.77.1.12 dev eth0  FAILED\r\n"
                                         "10.77.1.13 dev eth0 INCOMPLETE\n"
                                         "10.77.1.14 dev eth0 lladdr 01:00:5e:00:00:fb PERMANENT\n"
                                         "10.77.1.15 dev eth0 lladdr ff:ff:ff:ff:ff:ff PERMANENT\n"
                                         "10.77.1.16 dev eth0 lladdr 02:00:00:00:00:01 DELAY\n"
                                         "10.77.1.16 dev eth1 lladdr 02:00:00:00:00:01 STALE");
    EXPECT_EQ(result.entries, (Entries{{"10.77.1.1", "0a:1b:2c:3d:4e:5f"},
                                       {"10.77.1.11", "00:01:02:03:04:05"},
                                       {"10.77.1.16", "02:00:00:00:00:01"}}));
    EXPECT_EQ(result.error, std::nullopt);
    EXPECT_EQ(ARPLookup::parse("").error, std::nullopt);
}

TEST_F(ARPLookupTest, ConflictingAddressIsDroppedForGood) {
    const auto result = ARPLookup::parse("10.0.0.5 dev eth0 lladdr 02:00:00:00:00:01 STALE\n"
                                         "10.0.0.5 dev eth1 lladdr 02:00:00:00:00:02 STALE\n"
                                         "10.0.0.5 dev eth2 lladdr 02:00:00:00:00:01 STALE\n"
                                         "10.0.0.6 dev eth0 lladdr 02:00:00:00:00:06 STALE\n");
    EXPECT_EQ(result.entries, (Entries{{"10.0.0.6", "02:00:00:00:00:06"}}));
    EXPECT_EQ(result.error, "The ARP table has conflicting entries across interfaces; MAC "
                            "addresses are unavailable.");
}

TEST_F(ARPLookupTest, UnreadableLinesAreCountedAndOutrankAConflict) {
    const auto result = ARPLookup::parse("10.0.0.5 dev eth0 lladdr 02:00:00:00:00:01 STALE\n"
                                         "10.0.0.5 dev eth1 lladdr 02:00:00:00:00:02 STALE\n"
                                         "10.0.0.7 dev eth0 lladdr 00:00:00:00:00:00 NOARP\n"
                                         "300.1.1.1 dev eth0 lladdr 02:00:00:00:00:03 STALE\n"
                                         "10.0.0.8 dev eth0 lladdr\n"
                                         "10.0.0.9 dev eth0 lladdr 02:00:00:00:00:09 STALE\n");
    EXPECT_EQ(result.entries, (Entries{{"10.0.0.9", "02:00:00:00:00:09"}}));
    EXPECT_EQ(result.error, "Some ARP entries could not be read (3).");
    use(AppLanguage::fr);
    EXPECT_EQ(ARPLookup::parse("junk lladdr 02:00:00:00:00:01\n").error,
              "Certaines entrées ARP n'ont pas pu être lues (1).");
}

TEST_F(ARPLookupTest, ReadsTheToolsOutput) {
    const auto result =
        ARPLookup::read(kFake, {"print", QUARRYMAP_TEST_DATA_DIR "/probes/neigh_table.txt"}, 3s);
    EXPECT_EQ(result.entries, (Entries{{"10.77.1.1", "0a:1b:2c:3d:4e:5f"},
                                       {"10.77.1.11", "00:01:02:03:04:05"},
                                       {"10.77.1.16", "aa:bb:cc:dd:ee:ff"}}));
    EXPECT_EQ(result.error, std::nullopt);
}

TEST_F(ARPLookupTest, FailedRunsGiveNoEntriesAndTheirText) {
    struct Case {
        const char* name;
        std::string executable;
        std::vector<std::string> arguments;
        std::string error;
    };
    const std::vector<Case> cases{
        {"exit status 1", kFake, {"fail", "1"}, "ARP table read failed (code 1)."},
        {"exit status 2", kFake, {"fail", "2"}, "ARP table read failed (code 2)."},
        {"no such tool",
         "/nonexistent/ip",
         {},
         "Could not read ARP table: No such file or directory"},
        {"tool hangs", kFake, {"hang"}, "ARP table read timed out."},
    };
    for (const Case& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const auto result = ARPLookup::read(c.executable, c.arguments, 300ms);
        EXPECT_TRUE(result.entries.empty()) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - started, 5s) << c.name;
    }
}

TEST_F(ARPLookupTest, ToolThatLeavesAChildHoldingItsOutputStillEnds) {
    const auto started = std::chrono::steady_clock::now();
    const auto result = ARPLookup::read(kFake, {"hang-child"}, 200ms);
    EXPECT_EQ(result.error, "ARP table read timed out.");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

TEST_F(ARPLookupTest, StopBeforeTheStartRunsNothing) {
    const auto marker = std::filesystem::temp_directory_path() / "quarrymap-arp-marker";
    std::filesystem::remove(marker);
    std::stop_source stop;
    stop.request_stop();
    use(AppLanguage::fr);
    const auto result = ARPLookup::read(kFake, {"mark", marker.string()}, 3s, stop.get_token());
    EXPECT_EQ(result.error, "Lecture de la table ARP annulée (cancelled).");
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(ARPLookupTest, StopDuringTheRunKillsTheTool) {
    std::stop_source stop;
    std::jthread stopper([&stop] {
        std::this_thread::sleep_for(200ms);
        stop.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    const auto result = ARPLookup::read(kFake, {"hang"}, 20s, stop.get_token());
    EXPECT_EQ(result.error, "ARP table read cancelled.");
    EXPECT_TRUE(result.entries.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

} // namespace
} // namespace quarry
