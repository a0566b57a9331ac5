#include "app/headless/self_test.h"

#include "app/model/app_model.h"
#include "app/model/run/scan_controller.h"
#include "core/model/memory_preferences_store.h"
#include "core/model/persisted_store.h"
#include "core/probes/oui_lookup.h"
#include "support/language_guard.h"

#include <gtest/gtest.h>

#include <functional>

namespace quarry {
namespace {

// The self-test as `--self-test` runs it, with preferences in memory and a stand-in for the
// window's drawing (the view tests draw the real one).
class SelfTestRun : public ::testing::Test {
protected:
    SelfTestRun() {
        environment.store = store;
        environment.renderWindow = [this](AppModel&, int width, int height) {
            rendered = {width, height};
            return std::optional(QByteArray(20001, 'x'));
        };
    }
    std::string failureText() {
        const auto failure = SelfTest::run(environment);
        return failure ? failure->description : "";
    }

    std::shared_ptr<MemoryPreferencesStore> store = std::make_shared<MemoryPreferencesStore>();
    SelfTest::Environment environment = SelfTest::Environment::standard();
    std::pair<int, int> rendered;
};

TEST_F(SelfTestRun, PassesInBothLanguagesAndPutsTheLanguageBack) {
    for (const AppLanguage language : {AppLanguage::fr, AppLanguage::en}) {
        LanguageGuard guard(language);
        EXPECT_EQ(failureText(), "") << rawValue(language);
        EXPECT_EQ(Localization::current(), language);
        EXPECT_EQ(rendered, std::make_pair(1340, 780));
    }
    // The language switch is never stored; the demo labels went to the run's own store.
    EXPECT_FALSE(store->contains(Localization::defaultsKey));
    EXPECT_TRUE(store->contains(PersistedStore::labelsKey));
}

TEST_F(SelfTestRun, StopsAtTheFirstFailedCheckWithItsText) {
    static const OUILookup noRegistry = OUILookup::load({});
    struct Case {
        const char* what;
        std::function<void(SelfTest::Environment&, PreferencesStore&)> breakIt;
        std::string text;
    };
    const Case cases[] = {
        {"another version", [](auto& e, auto&) { e.shortVersion = "0.0.0"; },
         "Version attendue 0.9.0, lue 0.0.0"},
        {"no vendor registry",
         [](auto& e, auto&) { e.vendors = []() -> const OUILookup& { return noRegistry; }; },
         "Base des fabricants introuvable"},
        {"no ICMP socket", [](auto& e, auto&) { e.pinger = [] { return nullptr; }; },
         "Socket ICMP refusé"},
        {"unresponsive hosts shown",
         [](auto&, auto& s) { s.setBoolean(HostListView::showDeadSetting.key, true); },
         "Lignes visibles : 12, lu 14"},
        {"nothing drawn",
         [](auto& e, auto&) { e.renderWindow = [](AppModel&, int, int) { return std::nullopt; }; },
         "Rendu de la fenêtre"},
        {"a picture too small to be the window",
         [](auto& e, auto&) {
             e.renderWindow = [](AppModel&, int, int) {
                 return std::optional(QByteArray(20000, 'x'));
             };
         },
         "Rendu de la fenêtre"},
    };
    LanguageGuard english(AppLanguage::en);
    for (const Case& c : cases) {
        SelfTest::Environment broken = environment;
        auto brokenStore = std::make_shared<MemoryPreferencesStore>();
        broken.store = brokenStore;
        c.breakIt(broken, *brokenStore);
        const auto failure = SelfTest::run(broken);
        ASSERT_TRUE(failure) << c.what;
        EXPECT_EQ(failure->description, c.text) << c.what;
        EXPECT_EQ(Localization::current(), AppLanguage::en) << c.what;
    }
}

} // namespace
} // namespace quarry
