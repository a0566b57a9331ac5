#include "core/model/scan_event.h"

#include <gtest/gtest.h>

#include "core/model/localization.h"
#include "core/model/memory_preferences_store.h"
#include "core/model/rescan_interval.h"
#include "core/model/scan_profile.h"

namespace quarry {
namespace {

class ScanVocabulary : public ::testing::Test {
protected:
    void use(AppLanguage language) { Localization::set(language, m_store, false); }
    MemoryPreferencesStore m_store;
};

TEST_F(ScanVocabulary, PhaseRawValuesAreTheFrenchLabels) {
    EXPECT_EQ(fromRawValue<ScanPhase>("Analyse des ports"), ScanPhase::ports);
    EXPECT_EQ(fromRawValue<ScanPhase>("ports"), std::nullopt);
    EXPECT_EQ(fromRawValue<ScanPhase>("Scanning ports"), std::nullopt);
    use(AppLanguage::en);
    EXPECT_EQ(label(ScanPhase::banners), "Reading banners");
    use(AppLanguage::fr);
    EXPECT_EQ(label(ScanPhase::banners), "Lecture des bannières");
}

TEST_F(ScanVocabulary, WarningLabelsAndEquality) {
    struct Case {
        ScanWarning warning;
        AppLanguage language;
        const char* label;
    };
    const Case cases[] = {
        {ScanWarning::bannerFetchFailures(1), AppLanguage::en, "1 unreadable banner"},
        {ScanWarning::bannerFetchFailures(3), AppLanguage::en, "3 unreadable banners"},
        {ScanWarning::bannerFetchFailures(0), AppLanguage::en, "0 unreadable banners"},
        {ScanWarning::bannerFetchFailures(0), AppLanguage::fr, "0 bannières illisibles"},
        {ScanWarning::bannerFetchFailures(12345), AppLanguage::fr, "12345 bannières illisibles"},
        {ScanWarning::arpFailed("Table ARP illisible"), AppLanguage::en, "Table ARP illisible"},
        {ScanWarning::icmpUnavailable(), AppLanguage::en, "ICMP ping unavailable"},
    };
    for (const auto& c : cases) {
        use(c.language);
        EXPECT_EQ(c.warning.label(), c.label);
    }
    EXPECT_EQ(ScanWarning::arpFailed("x").detail(), "x");
    EXPECT_NE(ScanWarning::icmpUnavailable().detail().find("ping_group_range"), std::string::npos);
    EXPECT_NE(ScanWarning::bannerFetchFailures(1), ScanWarning::bannerFetchFailures(2));
    EXPECT_EQ(ScanWarning::arpEmpty(), ScanWarning::arpEmpty());
    EXPECT_NE(ScanWarning::arpFailed("a"), ScanWarning::arpFailed("b"));
}

TEST_F(ScanVocabulary, ProfilesAndIntervals) {
    EXPECT_EQ(fromRawValue<ScanProfile>("Standard"), std::nullopt);
    EXPECT_EQ(fromRawValue<ScanProfile>("deep"), ScanProfile::deep);
    EXPECT_FALSE(useTCPFallback(ScanProfile::quick));
    EXPECT_TRUE(includeNetBIOS(ScanProfile::standard));
    EXPECT_FALSE(autoPortScan(ScanProfile::standard));
    EXPECT_TRUE(autoPortScan(ScanProfile::deep));

    use(AppLanguage::en);
    EXPECT_EQ(label(ScanProfile::quick), "Fast");
    EXPECT_EQ(menuLabel(RescanInterval::m5), "Rescan every 5 min");
    EXPECT_EQ(menuLabel(RescanInterval::off), "Auto-rescan off");
    use(AppLanguage::fr);
    EXPECT_EQ(menuLabel(RescanInterval::m5), "Rescan toutes les 5 min");
    EXPECT_EQ(label(RescanInterval::off), "Désactivé");
    EXPECT_EQ(seconds(RescanInterval::off), std::nullopt);
    EXPECT_EQ(seconds(RescanInterval::m15), 900.0);
    EXPECT_EQ(fromRawValue<RescanInterval>("s30"), RescanInterval::s30);
    EXPECT_EQ(allCases<RescanInterval>().size(), 5u);
}

TEST_F(ScanVocabulary, EventsCarryTheirPayloads) {
    Host host;
    host.ip = "10.0.0.1";
    const std::vector<ScanEvent> events{PhaseEvent{ScanPhase::discovery}, HostEvent{host},
                                        SweepEvent{10, 3, 1, 2}, DoneEvent{}};
    EXPECT_EQ(std::get<HostEvent>(events[1]).host.ip, "10.0.0.1");
    EXPECT_EQ(std::get<SweepEvent>(events[2]).arpNeighbours, 2);
    EXPECT_TRUE(std::holds_alternative<DoneEvent>(events.back()));
}

} // namespace
} // namespace quarry
